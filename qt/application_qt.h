// The Qt program's entry: the platform choice, the application object, start, run, end.
#pragma once

#include <QTranslator>

#include <string_view>

namespace kalvero {

// The Qt platform used when there is no display at all: the monitor works on a headless machine.
inline constexpr char kPlataformaSemTela[] = "offscreen";

// Qt's platform that draws nowhere at all, as "offscreen" does.
inline constexpr char kPlataformaMinima[] = "minimal";

// True for a Qt platform on which no window is ever seen: nobody can answer a box there.
bool ShowsNothing(std::string_view platform);

// Qt's platform for this environment: kPlataformaSemTela when neither an X display nor a Wayland
// display is named (and the user chose no platform); empty: Qt's own choice.
std::string_view HeadlessPlatform(const char* display, const char* waylandDisplay,
                                  const char* chosenPlatform);

// Qt's own catalogue of its standard dialogs' words (qt6-translations-l10n), in Brazilian
// Portuguese whatever the system's language: the users read Portuguese.
inline constexpr char kCatalogoDoQt[] = "qtbase_pt_BR";

// The few words of Qt's standard dialogs its catalogue leaves in English (the folder browser's
// "Folder" in its "Tipo" column among them), in Brazilian Portuguese; every other text is left to
// the catalogue.
class MissingQtWords final : public QTranslator {
 public:
  QString translate(const char* context, const char* sourceText, const char* disambiguation,
                    int n) const override;
  bool isEmpty() const override { return false; }
};

// Qt's dialogs in Portuguese: its catalogue and the words it lacks.
struct QtPortuguese {
  MissingQtWords missing;
  QTranslator catalogue;
};

// Installs the missing words and kCatalogoDoQt, loaded from Qt's translations folder, on the
// running application, which must outlive neither; the catalogue is asked first. False when the
// catalogue is missing (the dialogs then keep most of Qt's English words).
bool InstallQtPortuguese(QtPortuguese& translators);

// Runs the program until it is asked to end; returns the process's exit code.
int RunApplication(int argc, char** argv);

}  // namespace kalvero
