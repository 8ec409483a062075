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

}  // namespace kalvero
