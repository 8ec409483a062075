#include "shell/application_qt.h"

#include <QApplication>

#include <cstdlib>
#include <exception>
#include <optional>

#include "shell/program_qt.h"

namespace kalvero {

namespace {
constexpr char kVariavelPlataformaQt[] = "QT_QPA_PLATFORM";
constexpr char kVariavelDisplay[] = "DISPLAY";
constexpr char kVariavelWayland[] = "WAYLAND_DISPLAY";
// The exit code of a program that could not be built.
constexpr int kCodigoFalhaAoIniciar = 1;

bool Vazio(const char* text) {
  return !text || !*text;
}
}  // namespace

std::string_view HeadlessPlatform(const char* display, const char* waylandDisplay,
                                  const char* chosenPlatform) {
  if (!Vazio(chosenPlatform) || !Vazio(display) || !Vazio(waylandDisplay)) return {};
  return kPlataformaSemTela;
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
  QtProgramLoop loop;
  std::optional<QtProgram> program;
  try {
    program.emplace(loop);
  } catch (const std::exception& error) {
    // Without its window or its settings file the program cannot run: it says why and ends.
    ShowErrorBox(nullptr, error.what());
    return kCodigoFalhaAoIniciar;
  }
  program->Programa().Start();
  return loop.Run();
}

}  // namespace kalvero
