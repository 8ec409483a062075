// Wine's own boxes in the language the demo's prefix runs in (scripts/wine-language.sh): the
// program's question, a standard Windows box, answers "Sim" or "Não" as on a Brazilian Windows.
// CTest runs it through that script; the probe tool reads the box from outside and answers it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "program/app_info.h"
#include "tests/shell/tray/test_support.h"
#include "win/program_win.h"

namespace kalvero {
namespace {

// The class of the window a standard box is.
constexpr char kDialogClass[] = "#32770";
constexpr char kQuestion[] = "Imprimir de novo a etiqueta?";

TEST(PortuguesePrefix, TheQuestionsButtonsSayYesAndNoInPortuguese) {
  const std::string self = std::to_string(GetCurrentProcessId());
  const std::string patience = std::to_string(test::kPatience.count());
  const std::vector<std::string> box = {"--class", kDialogClass, "--title",   kApplicationTitle,
                                        "--pid",   self,         "--timeout", patience};
  std::vector<std::string> read = {"texts"};
  read.insert(read.end(), box.begin(), box.end());
  std::vector<std::string> answerNo = {"command", "--id", std::to_string(IDNO)};
  answerNo.insert(answerNo.end(), box.begin(), box.end());

  // The box is read whole before it is answered: the answer waits for the reading to end.
  test::ProcessResult texts;
  test::ProcessResult answered;
  test::ChildProcess reader = test::StartProbe(read);
  std::thread answer([&] {
    texts = reader.Finish();
    answered = test::RunProbe(answerNo);
  });
  const bool yes = AskYesNo(nullptr, kQuestion);
  answer.join();

  EXPECT_EQ(texts.exitCode, 0u) << texts.output;
  EXPECT_EQ(answered.exitCode, 0u) << answered.output;
  EXPECT_FALSE(yes);
  // As the user reads them: the mark of a button's access key is drawn as an underline.
  std::string shown = texts.output;
  std::erase(shown, '&');
  EXPECT_TRUE(test::HasLine(shown, std::string("Static\t") + kQuestion)) << texts.output;
  EXPECT_TRUE(test::HasLine(shown, "Button\tSim")) << texts.output;
  EXPECT_TRUE(test::HasLine(shown, "Button\tN\u00e3o")) << texts.output;
}

}  // namespace
}  // namespace kalvero
