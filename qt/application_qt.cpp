#include "qt/application_qt.h"

#include <QApplication>
#include <QLibraryInfo>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string_view>
#include <utility>

#include "qt/program_qt.h"
#include "support/instance_guard_posix.h"

namespace kalvero {

namespace {
constexpr char kVariavelPlataformaQt[] = "QT_QPA_PLATFORM";
constexpr char kVariavelDisplay[] = "DISPLAY";
constexpr char kVariavelWayland[] = "WAYLAND_DISPLAY";
// The exit code of a program that could not be built.
constexpr int kCodigoFalhaAoIniciar = 1;
// The exit code of a second copy refused where nobody sees a window: the service manager or the
// script that started it learns that it did not run.
constexpr int kCodigoJaEmExecucao = 2;

// The catalogue is missing (the package was removed): the program still works, in Qt's English.
constexpr char kSemCatalogoDoQt[] =
    "Tradução do Qt (qtbase_pt_BR) não encontrada: as janelas padrão ficam em inglês.";

bool Vazio(const char* text) {
  return !text || !*text;
}

// What Qt's catalogue of Debian 12 (Qt 6.4) has no Portuguese for: the kinds of entry the folder
// browser's "Tipo" column shows, whatever their disambiguation.
struct PalavraDoQt {
  const char* context;
  const char* english;
  const char* portugues;
};
constexpr char kContextoDosTipos[] = "QAbstractFileIconProvider";
constexpr PalavraDoQt kPalavrasQueFaltam[] = {
    {kContextoDosTipos, "Folder", "Pasta"},         {kContextoDosTipos, "Shortcut", "Atalho"},
    {kContextoDosTipos, "Drive", "Unidade"},        {kContextoDosTipos, "File", "Arquivo"},
    {kContextoDosTipos, "Unknown", "Desconhecido"},
};
}  // namespace

QString MissingQtWords::translate(const char* context, const char* sourceText, const char*,
                                  int) const {
  if (!context || !sourceText) return {};
  for (const PalavraDoQt& palavra : kPalavrasQueFaltam) {
    if (std::string_view(context) == palavra.context &&
        std::string_view(sourceText) == palavra.english) {
      return QString::fromUtf8(palavra.portugues);
    }
  }
  return {};
}

std::string_view HeadlessPlatform(const char* display, const char* waylandDisplay,
                                  const char* chosenPlatform) {
  if (!Vazio(chosenPlatform) || !Vazio(display) || !Vazio(waylandDisplay)) return {};
  return kPlataformaSemTela;
}

bool ShowsNothing(std::string_view platform) {
  return platform == kPlataformaSemTela || platform == kPlataformaMinima;
}

bool InstallQtPortuguese(QtPortuguese& translators) {
  // The one installed last is asked first: a catalogue that one day has these words wins.
  QCoreApplication::installTranslator(&translators.missing);
  return translators.catalogue.load(QString::fromLatin1(kCatalogoDoQt),
                                    QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
         QCoreApplication::installTranslator(&translators.catalogue);
}

int RunApplication(int argc, char** argv) {
  // Chosen before the application object exists: Qt ends the process when it finds no display.
  const std::string_view headless =
      HeadlessPlatform(std::getenv(kVariavelDisplay), std::getenv(kVariavelWayland),
                       std::getenv(kVariavelPlataformaQt));
  if (!headless.empty())
    qputenv(kVariavelPlataformaQt, QByteArray(headless.data(), headless.size()));

  QApplication application(argc, argv);
  // The program lives in the tray: hiding or closing the window ends nothing by itself.
  QApplication::setQuitOnLastWindowClosed(false);
  // Before any window: the folder browser and the boxes' buttons speak Portuguese from the first.
  QtPortuguese qtPortuguese;
  if (!InstallQtPortuguese(qtPortuguese)) {
    std::fprintf(stderr, "%s\n", kSemCatalogoDoQt);
  }
  QtProgramLoop loop;
  std::optional<QtProgram> program;
  // From here on the system's requests to end (logout, systemctl, kill, Ctrl+C) are the user's
  // "Sair": a label being printed is finished and filed first. Before the program exists nothing
  // prints, and the loop only has to end.
  const QtEndSignals endSignals([&] {
    if (program) {
      program->Programa().Sair1Click();
    } else {
      loop.Terminate();
    }
  });
  // Asked once, here: the copy that may run keeps the lock until the process ends.
  const bool anotherCopy = JaEstaEmExecucao();
  const bool unseen = ShowsNothing(QGuiApplication::platformName().toStdString());
  if (anotherCopy && unseen) {
    // Its warning box would wait, unseen, forever: the warning goes to the standard error and
    // the copy ends at once.
    std::fprintf(stderr, "%s\n", kTextoJaEmExecucao);
    return kCodigoJaEmExecucao;
  }
  QtProgramOptions options;
  options.jaEstaEmExecucao = [anotherCopy] { return anotherCopy; };
  try {
    program.emplace(loop, std::move(options));
  } catch (const std::exception& error) {
    // Without its window or its settings file the program cannot run: it says why and ends
    // (where no box is seen, on the standard error).
    if (unseen) {
      std::fprintf(stderr, "%s\n", error.what());
    } else {
      ShowErrorBox(nullptr, error.what());
    }
    return kCodigoFalhaAoIniciar;
  }
  program->Programa().Start();
  return loop.Run();
}

}  // namespace kalvero
