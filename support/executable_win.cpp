#include <windows.h>

#include <string>
#include <system_error>

#include "support/executable.h"

namespace kalvero {

namespace {
// First size tried for the executable's path: the classic path limit. Longer paths double it.
constexpr DWORD kTamanhoInicialCaminho = MAX_PATH;
// The longest path Windows can give (the extended-length limit), terminating null included.
constexpr DWORD kTamanhoMaximoCaminho = 32768;
constexpr char kFuncaoDoCaminho[] = "GetModuleFileNameW";
}  // namespace

std::filesystem::path CaminhoDoExecutavel() {
  std::wstring caminho(kTamanhoInicialCaminho, L'\0');
  for (;;) {
    const DWORD tamanho =
        GetModuleFileNameW(nullptr, caminho.data(), static_cast<DWORD>(caminho.size()));
    if (tamanho == 0) {
      throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                              kFuncaoDoCaminho);
    }
    // A full buffer means the path was cut short.
    if (tamanho < caminho.size()) {
      caminho.resize(tamanho);
      return std::filesystem::path(caminho);
    }
    if (caminho.size() >= kTamanhoMaximoCaminho) {
      throw std::system_error(ERROR_INSUFFICIENT_BUFFER, std::system_category(), kFuncaoDoCaminho);
    }
    caminho.resize(caminho.size() * 2);
  }
}

}  // namespace kalvero
