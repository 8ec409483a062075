// The standard warning: the real dialogs answered by the probe tool
// from outside, as a user would (they need no notification area).
#include "win/message_dialog_win.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "program/app_info.h"
#include "program/history_page.h"
#include "support/utf16_win.h"
#include "tests/shell/tray/test_support.h"
#include "win/program_win.h"

namespace kalvero {
namespace {

// The warning of a second copy of the program.
constexpr char kSecondCopyText[] = "O m\u00f3dulo Argox j\u00e1 est\u00e1 em execu\u00e7\u00e3o.";

TEST(Warning, EveryFormShowsCaptionTextAndADefaultOkButtonUntilOkIsPressed) {
  const struct {
    const char* form;
    void (*show)(const std::string& caption, const std::string& text);
  } forms[] = {
      {"task dialog",
       [](const std::string& caption, const std::string& text) {
         ASSERT_TRUE(ShowWarningTaskDialog(caption, text));
       }},
      {"message box", ShowWarningMessageBox},
      {"the program's choice", ShowWarning},
  };
  // A second copy's warning in the platform's words; the program's own in Portuguese.
  const struct {
    const char* caption;
    const char* text;
  } warnings[] = {
      {kWarningCaption, kSecondCopyText},
      {kTituloAviso, kReprintNoneChosen},
  };
  for (const auto& form : forms) {
    for (const auto& warning : warnings) {
      SCOPED_TRACE(std::string(form.form) + ", " + warning.caption);
      test::ChildProcess probe = test::StartProbe(
          {"press-ok", "--title", warning.caption, "--pid", std::to_string(GetCurrentProcessId()),
           "--timeout", std::to_string(test::kPatience.count())});
      form.show(warning.caption, warning.text);
      const test::ProcessResult answer = probe.Finish();
      const std::vector<std::string> lines = test::Lines(answer.output);
      EXPECT_EQ(answer.exitCode, 0u) << answer.output;
      EXPECT_TRUE(test::HasLine(lines, std::string("caption\t") + warning.caption))
          << answer.output;
      EXPECT_TRUE(test::HasLine(lines, std::string("Static\t") + warning.text)) << answer.output;
      EXPECT_TRUE(test::HasLine(lines, "Button\tOK")) << answer.output;
      EXPECT_TRUE(test::HasLine(lines, "default\t" + std::to_string(IDOK))) << answer.output;
      EXPECT_TRUE(test::HasLine(lines, "pressed OK")) << answer.output;
    }
  }
}

TEST(Warning, MessageBoxIsCentredOnTheScreen) {
  test::ChildProcess probe =
      test::StartProbe({"press-ok", "--pid", std::to_string(GetCurrentProcessId()), "--timeout",
                        std::to_string(test::kPatience.count())});
  ShowWarningMessageBox(kWarningCaption, kSecondCopyText);
  const test::ProcessResult answer = probe.Finish();
  RECT box{};
  bool found = false;
  for (const std::string& line : test::Lines(answer.output)) {
    if (line.rfind("rect\t", 0) == 0) {
      std::istringstream(line.substr(5)) >> box.left >> box.top >> box.right >> box.bottom;
      found = true;
    }
  }
  ASSERT_TRUE(found) << answer.output;
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT& work = monitor.rcWork;
  // Centred within a pixel of rounding.
  EXPECT_NEAR((box.left + box.right) / 2, (work.left + work.right) / 2, 1) << answer.output;
  EXPECT_NEAR((box.top + box.bottom) / 2, (work.top + work.bottom) / 2, 1) << answer.output;
}

// What the thread timer below found in the question box (timer procedures get no context).
struct QuestionBox {
  bool seen = false;
  // Each line of the question as the box's text control lays it out: how many lines it takes.
  std::vector<std::pair<std::wstring, int>> lines;
};
QuestionBox questionBox;

BOOL CALLBACK FindOwnDialog(HWND window, LPARAM found) {
  wchar_t name[16] = {};
  GetClassNameW(window, name, 16);
  if (!IsWindowVisible(window) || std::wstring(name) != L"#32770") return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

BOOL CALLBACK FindTextControl(HWND child, LPARAM found) {
  wchar_t name[16] = {};
  GetClassNameW(child, name, 16);
  if (std::wstring(name) != L"Static" || GetWindowTextLengthW(child) == 0) return TRUE;
  *reinterpret_cast<HWND*>(found) = child;
  return FALSE;
}

// Inside the box's modal loop: measures its lines in the text control's font and width, then
// answers "Não".
void CALLBACK MeasureQuestion(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND box = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindOwnDialog, reinterpret_cast<LPARAM>(&box));
  if (!box) return;
  KillTimer(nullptr, timer);
  HWND text = nullptr;
  EnumChildWindows(box, FindTextControl, reinterpret_cast<LPARAM>(&text));
  if (text) {
    std::wstring whole(static_cast<std::size_t>(GetWindowTextLengthW(text)) + 1, L'\0');
    whole.resize(static_cast<std::size_t>(
        GetWindowTextW(text, whole.data(), static_cast<int>(whole.size()))));
    RECT client{};
    GetClientRect(text, &client);
    const HDC dc = GetDC(text);
    const HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(text, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    std::wistringstream in(whole);
    for (std::wstring line; std::getline(in, line);) {
      RECT room{0, 0, client.right, 0};
      DrawTextW(dc, line.c_str(), -1, &room, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
      questionBox.lines.emplace_back(line, (room.bottom - room.top) / metrics.tmHeight);
    }
    SelectObject(dc, old);
    ReleaseDC(text, dc);
  }
  questionBox.seen = true;
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), 0);
}

// "Imprimir de novo"'s question keeps a kept label's name whole on a line, however long, where
// the box breaks a line too long for it at a backslash ("Erro" / "\Etiqueta_OS214Plus.txt").
TEST(Question, TheLabelsNameIsOneLineOfTheBox) {
  const std::string names[] = {
      "Erro\\Etiqueta_OS214Plus.txt",
      "Erro\\Etiqueta_OS214Plus 2026-12-15 10-31-02 (12).txt",
      "Impressos\\Etiqueta_OS214Plus.txt",
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    questionBox = {};
    SetTimer(nullptr, 0, 50, MeasureQuestion);
    EXPECT_FALSE(AskYesNo(nullptr, ReprintQuestion({"C:\\x", name, "15/12/2026 10:31:02"})));
    ASSERT_TRUE(questionBox.seen);
    const auto line = std::find_if(questionBox.lines.begin(), questionBox.lines.end(),
                                   [&](const auto& l) { return l.first == Widen(name); });
    ASSERT_NE(line, questionBox.lines.end()) << "the name is not a line of its own";
    EXPECT_EQ(line->second, 1) << "the name breaks over lines";
  }
}

}  // namespace
}  // namespace kalvero
