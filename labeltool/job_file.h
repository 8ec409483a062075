// A label job read from a file given by whoever runs the tool: the file itself, never what a link
// points to; a regular file only (no device, pipe or folder); at most a fixed number of bytes.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

namespace kalvero::labeltool {

// Why a job file was not read, in the same words on every system.
inline constexpr char kJobMissing[] = "não existe";
inline constexpr char kJobNoPermission[] = "sem permissão para lê-lo";
inline constexpr char kJobIsLink[] = "é um link, que não é seguido";
inline constexpr char kJobIsFolder[] = "é uma pasta";
inline constexpr char kJobNotRegular[] = "não é um arquivo comum (um dispositivo ou uma fila)";
inline constexpr char kJobReadFailed[] = "a leitura falhou";

struct JobFile {
  std::string bytes;
  bool cut = false;  // the file holds more than the limit: only the limit was read
};

// False with the reason (Portuguese) in `error`.
bool ReadJobFile(const std::filesystem::path& file, std::size_t limit, JobFile& job,
                 std::string& error);

// The reading both systems share, once the file is open and checked: `read` fills at most the
// given bytes and returns how many (0 at the end, negative on a failure, its reason kept by the
// caller). Reads to the end or one byte beyond `limit`, which tells a file of exactly the limit
// from a longer one; false on a failure.
bool ReadUpToLimit(std::size_t limit, std::size_t expectedSize, JobFile& job,
                   const std::function<std::ptrdiff_t(char* buffer, std::size_t size)>& read);

}  // namespace kalvero::labeltool
