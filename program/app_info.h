// Fixed texts of the application as a whole.
#pragma once

namespace kalvero {

// Title of the window, of the taskbar button and of every error box.
inline constexpr char kApplicationTitle[] = "kalvero Monitor Argox";
// Title of the program's own warnings (a refused "Imprimir de novo" and the like).
inline constexpr char kTituloAviso[] = "Aviso";
// The tray icon's menu, in its order: bring the window up, end the program.
inline constexpr char kSobreokalveroAssistente1Caption[] = "&Abrir kalvero Monitor Argox";
inline constexpr char kSair1Caption[] = "&Sair";

}  // namespace kalvero
