/*
 * Stores content in a label store over a temporary folder and checks that the id returned, a
 * SHA-256 in lowercase hex, finds the same bytes again.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "archive/label_archive.h"
#include "tests/temp_folder.h"

namespace kalvero {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

TEST(LabelStore, KeepsEachContentOnceUnderItsHash) {
  TempFolder temp;
  const LabelStore store(temp.path());
  ArchiveFailure failure;
  const auto id = store.Keep("abc", failure);
  // Stops the test on failure, since the checks below dereference the id.
  ASSERT_TRUE(id) << failure.text;
  // SHA-256("abc"), the standard's own example.
  EXPECT_EQ(*id, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(store.Keep("abc", failure), id);
  EXPECT_EQ(store.Read(*id), "abc");
  EXPECT_TRUE(store.Contains(*id));
  // Keep ran twice with the same bytes, yet one id is listed.
  EXPECT_EQ(store.List(), std::vector<LabelId>{*id});
  const auto empty = store.Keep("", failure);
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(store.Read(*empty), "");
}

}  // namespace
}  // namespace kalvero
