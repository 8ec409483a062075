#include "support/plain_file.h"

#include <string>

namespace kalvero {

namespace {

class PlainFileCategoryImpl final : public std::error_category {
 public:
  const char* name() const noexcept override { return "kalvero plain file"; }
  std::string message(int value) const override {
    switch (static_cast<PlainFileError>(value)) {
      case PlainFileError::Link:
        return "the name is a link to another file";
      case PlainFileError::NotRegular:
        return "not a regular file";
    }
    return "unknown";
  }
};

}  // namespace

const std::error_category& PlainFileCategory() {
  static const PlainFileCategoryImpl category;
  return category;
}

std::error_code make_error_code(PlainFileError error) {
  return {static_cast<int>(error), PlainFileCategory()};
}

PlainFile PlainFile::Open(const std::filesystem::path& file, Access access, std::error_code& error,
                          Links links) noexcept {
  error.clear();
  PlainFile opened;
  try {
    opened.handle_ = OpenHandle(file, access, error, links);
  } catch (...) {
    error = std::make_error_code(std::errc::not_enough_memory);
  }
  return opened;
}

std::optional<std::string> PlainFile::ReadAt(std::uintmax_t offset,
                                             std::size_t count) const noexcept {
  if (!handle_) return std::nullopt;
  try {
    std::string bytes(count, '\0');
    std::size_t got = 0;
    while (got < count) {
      const std::optional<std::size_t> read =
          ReadOnce(offset + got, bytes.data() + got, count - got);
      if (!read) return std::nullopt;
      if (*read == 0) break;
      got += *read;
    }
    bytes.resize(got);
    return bytes;
  } catch (...) {
    return std::nullopt;
  }
}

std::error_code PlainFile::Append(std::string_view bytes) noexcept {
  if (!handle_) return std::make_error_code(std::errc::bad_file_descriptor);
  while (!bytes.empty()) {
    std::size_t written = 0;
    if (const std::error_code error = WriteOnce(bytes, written)) return error;
    if (written == 0) return std::make_error_code(std::errc::io_error);
    bytes.remove_prefix(written);
  }
  return {};
}

}  // namespace kalvero
