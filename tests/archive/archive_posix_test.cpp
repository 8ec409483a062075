// What an operator's machine does to the archive that root on CI never meets: a full disk (a file
// size limit in a child stands for it: the same failed write), a folder the user may not write,
// and links put where the archive's own files and folders are.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>

#include "archive/sha256.h"
#include "tests/archive/archive_fixture.h"
#include "tests/unprivileged_user.h"

namespace kalvero {
namespace {

namespace fs = std::filesystem;
using testing::ArchiveTest;
using testing::kDay;
using testing::PplbLabel;
using testing::Printed;

constexpr rlim_t kFileSizeLimit = 256 * 1024;

// The text `body` returns in a child whose files may not grow past kFileSizeLimit; writes past it
// fail with EFBIG instead of killing the child.
std::string WithFileSizeLimit(const std::function<std::string()>& body) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{kFileSizeLimit, kFileSizeLimit};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
    const std::string text = body();
    if (write(fds[1], text.data(), text.size()) != static_cast<ssize_t>(text.size())) _exit(3);
    _exit(0);
  }
  close(fds[1]);
  std::string text;
  char buffer[512];
  for (ssize_t got; (got = read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, got);
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("child failed");
  return text;
}

std::size_t EntriesIn(const fs::path& folder) {
  std::size_t count = 0;
  std::error_code error;
  for (fs::directory_iterator item(folder, error), end; !error && item != end;
       item.increment(error)) {
    ++count;
  }
  return count;
}

TEST_F(ArchiveTest, AFullDiskIsToldAndLeavesNoHalfLabel) {
  const std::int64_t before = Archive(PplbLabel({"ANTES"}));
  archive_.reset();
  const std::string large = PplbLabel({"GRANDE", std::string(2 * kFileSizeLimit, 'x')});
  const std::string told = WithFileSizeLimit([&] {
    ArchiveFailure failure;
    const auto id = store_.Keep(large, failure);
    return (id ? "kept" : "") + failure.text;
  });
  EXPECT_EQ(told, "não foi possível guardar a etiqueta no arquivo em " + TextFromPath(folder_) +
                      ": o limite de tamanho de arquivo foi atingido");
  EXPECT_EQ(EntriesIn(folder_ / "temporarios"), 0u);
  EXPECT_EQ(store_.List().size(), 1u);

  // The journal cannot grow: the entry is not added, and the archive carries on afterwards.
  const fs::path month = folder_ / "diario" / "2098-12.txt";
  {
    std::ofstream filler(month, std::ios::binary | std::ios::app);
    filler << std::string(kFileSizeLimit, '#') << "\n";
  }
  const std::string journalTold = WithFileSizeLimit([&] {
    ArchiveFailure failure;
    auto archive = OpenLabelArchive(folder_, {}, failure);
    if (!archive) return "not opened: " + failure.text;
    const auto id = archive->Add(Printed({}), std::nullopt, failure);
    return (id ? "added" : "") + failure.text;
  });
  EXPECT_EQ(journalTold, "não foi possível gravar o diário do arquivo de etiquetas em " +
                             TextFromPath(month) + ": o limite de tamanho de arquivo foi atingido");
  Open();
  EXPECT_EQ(Found({}), std::vector<std::int64_t>{before});
  EXPECT_GT(Archive(large), before);
}

TEST_F(ArchiveTest, AFolderTheUserMayNotWriteIsToldNeverThrown) {
  Archive(PplbLabel({"DO ROOT"}));
  archive_.reset();
  const auto told = testing::RunAsUnprivilegedUser([&] {
    std::string text;
    ArchiveFailure failure;
    if (LabelStore(folder_).Keep(PplbLabel({"DE OUTRO"}), failure)) text += "kept;";
    text += failure.text + "\n";
    if (OpenLabelArchive(folder_, {}, failure)) text += "opened;";
    text += failure.text;
    return text;
  });
  if (!told) GTEST_SKIP() << "not root: no other user to be";
  const LabelId id = *Sha256Hex(PplbLabel({"DE OUTRO"}));
  EXPECT_EQ(*told, "não foi possível guardar a etiqueta no arquivo em " +
                       TextFromPath(folder_ / "etiquetas" / id.substr(0, 2)) +
                       ": sem permissão\n"
                       "não foi possível abrir o arquivo de etiquetas em " +
                       TextFromPath(folder_ / "indice.sqlite3") + ": sem permissão");
  // Nothing of root's archive was lost.
  Open();
  EXPECT_EQ(Found({.text = "root"}).size(), 1u);
}

// A link where the archive's own folders or files are is never followed.
TEST_F(ArchiveTest, LinksInTheArchiveAreNeverFollowed) {
  testing::TempFolder elsewhere;
  const std::string job = PplbLabel({"PEDIDO 5"});
  const std::int64_t entry = Archive(job);
  const LabelId id = archive_->Entry(entry)->record.label;
  const fs::path content = folder_ / "etiquetas" / id.substr(0, 2) / id;

  // The content replaced by a link to a file with the very same bytes: not read.
  const fs::path copy = elsewhere.path() / "copia";
  fs::copy_file(content, copy);
  fs::remove(content);
  fs::create_symlink(copy, content);
  EXPECT_FALSE(store_.Contains(id));
  EXPECT_FALSE(archive_->LabelBytes(id));

  struct Case {
    std::string folder;
    std::string cause;
  };
  const Case cases[] = {
      {"etiquetas", "há um atalho (link) no lugar de uma pasta"},
      {"temporarios", "há um atalho (link) no lugar de uma pasta"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    const fs::path place = folder_ / c.folder;
    fs::remove_all(place);
    fs::create_directory_symlink(elsewhere.path(), place);
    ArchiveFailure failure;
    EXPECT_FALSE(store_.Keep(PplbLabel({"NOVA " + c.folder}), failure));
    EXPECT_EQ(failure.text, "não foi possível guardar a etiqueta no arquivo em " +
                                TextFromPath(place) + ": " + c.cause);
    fs::remove(place);
  }
  EXPECT_EQ(EntriesIn(elsewhere.path()), 1u);  // only the copy made above

  // The index at a link: the link goes, the index is made again, the link's file is untouched.
  archive_.reset();
  const fs::path database = folder_ / "indice.sqlite3";
  const fs::path foreign = elsewhere.path() / "alheio";
  std::ofstream(foreign) << "de outro";
  fs::remove(database);
  fs::create_symlink(foreign, database);
  Open();
  EXPECT_FALSE(fs::is_symlink(database));
  EXPECT_EQ(Found({}), std::vector<std::int64_t>{entry});
  std::ifstream in(foreign);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "de outro");
}

}  // namespace
}  // namespace kalvero
