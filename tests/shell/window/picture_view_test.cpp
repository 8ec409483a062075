// The label's picture as drawn (read back through WM_PRINTCLIENT): dot for dot at 100 %, each dot
// a square when larger, in the middle when smaller than the view; the scroll bars, keys and
// wheel; what it tells its owner (the wheel's notches with the dot under the mouse kept, typed
// characters, a change of its room).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "support/module_win.h"
#include "win/controls_win.h"
#include "win/picture_view_win.h"

namespace kalvero {
namespace {

constexpr wchar_t kParentClass[] = L"kalveroPictureTestParent";
constexpr int kViewWidth = 300;
constexpr int kViewHeight = 200;
constexpr int kMargin = PictureView::kMargin;
// The view's background and the picture's edge.
constexpr int kBackground = 128;
constexpr int kEdge = 64;

// A dot of the sample picture: every dot of a row and of a column differs from its neighbours.
std::uint8_t Dot(int x, int y) {
  return static_cast<std::uint8_t>((x * 7 + y * 31) % 256);
}
std::vector<std::uint8_t> Sample(int width, int height) {
  std::vector<std::uint8_t> pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) pixels.push_back(Dot(x, y));
  }
  return pixels;
}

// What the view draws, read back: one grey level per client pixel (the view draws only greys).
struct Drawn {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> rgb;
  int At(int x, int y) const { return static_cast<int>(rgb[y * width + x] & 0xff); }
};

Drawn Draw(HWND view) {
  RECT client;
  GetClientRect(view, &client);
  Drawn drawn{client.right, client.bottom, {}};
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = drawn.width;
  info.bmiHeader.biHeight = -drawn.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const BitmapHandle bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  const MemoryDcHandle dc(CreateCompatibleDC(nullptr));
  if (!bitmap || !dc) return drawn;
  {
    const SelectedObject selected(dc.get(), bitmap.get());
    SendMessageW(view, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc.get()), PRF_CLIENT);
    GdiFlush();
  }
  const auto* pixels = static_cast<const std::uint32_t*>(bits);
  drawn.rgb.assign(pixels, pixels + static_cast<std::size_t>(drawn.width) * drawn.height);
  return drawn;
}

bool BarShows(HWND view, DWORD bar) {
  return (GetWindowLongPtrW(view, GWL_STYLE) & bar) != 0;
}

class PictureViewTest : public ::testing::Test {
 protected:
  PictureViewTest() {
    RegisterWindowClass(kParentClass, DefWindowProcW);
    parent = CreateWindowExW(0, kParentClass, L"", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr,
                             nullptr, ModuleInstance(), nullptr);
    view.emplace(parent, 1, RECT{0, 0, kViewWidth, kViewHeight},
                 PictureViewEvents{.character =
                                       [this](wchar_t character) {
                                         typed.push_back(character);
                                         return character == L'+';
                                       },
                                   .wheel = [this](int notches) { Wheel(notches); },
                                   .resized = [this] { ++resized; }});
  }
  ~PictureViewTest() override {
    view.reset();
    DestroyWindow(parent);
  }

  // As the program answers the wheel: twice or half the scale a notch.
  void Wheel(int notches) {
    wheel.push_back(notches);
    double scale = view->Scale();
    for (int notch = 0; notch < std::abs(notches); ++notch)
      scale = notches > 0 ? scale * 2 : scale / 2;
    view->SetScale(scale);
  }

  void TurnWheel(int delta, POINT client) {
    ClientToScreen(view->Handle(), &client);
    SendMessageW(view->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, delta),
                 MAKELPARAM(client.x, client.y));
  }

  // The picture's dot under a point of the view, from where the view has scrolled.
  double DotUnder(LONG client, LONG scrolled) const {
    return (client + scrolled - kMargin) / view->Scale();
  }

  HWND parent = nullptr;
  std::optional<PictureView> view;
  std::vector<wchar_t> typed;
  std::vector<int> wheel;
  int resized = 0;
};

TEST_F(PictureViewTest, AtOneDotAPixelThePictureStandsWholeInTheMiddleWithItsEdge) {
  // An odd width: the picture's rows are padded to words on their way to the screen.
  constexpr int kWidth = 37;
  constexpr int kHeight = 23;
  view->ShowPicture(kWidth, kHeight, Sample(kWidth, kHeight));
  view->SetScale(1.0);

  const Drawn drawn = Draw(view->Handle());
  ASSERT_GT(drawn.width, kWidth);
  const int left = (drawn.width - kWidth) / 2;
  const int top = (drawn.height - kHeight) / 2;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      ASSERT_EQ(drawn.At(left + x, top + y), Dot(x, y)) << "dot " << x << ", " << y;
    }
  }
  EXPECT_EQ(drawn.At(left - 1, top - 1), kEdge);
  EXPECT_EQ(drawn.At(left + kWidth, top + kHeight), kEdge);
  EXPECT_EQ(drawn.At(left - 2, top), kBackground);
  EXPECT_EQ(drawn.At(0, 0), kBackground);
  EXPECT_FALSE(BarShows(view->Handle(), WS_HSCROLL));
  EXPECT_FALSE(BarShows(view->Handle(), WS_VSCROLL));
}

TEST_F(PictureViewTest, LargerThanTheViewEachDotIsASquareAndTheBarsScrollIt) {
  constexpr int kWidth = 200;
  constexpr int kHeight = 150;
  view->ShowPicture(kWidth, kHeight, Sample(kWidth, kHeight));
  view->SetScale(3.0);
  const HWND handle = view->Handle();
  ASSERT_TRUE(BarShows(handle, WS_HSCROLL));
  ASSERT_TRUE(BarShows(handle, WS_VSCROLL));

  // From the top-left corner: the margin, then three pixels a dot.
  SendMessageW(handle, WM_KEYDOWN, VK_HOME, 0);
  EXPECT_EQ(view->ScrollPosition().x, 0);
  EXPECT_EQ(view->ScrollPosition().y, 0);
  Drawn drawn = Draw(handle);
  for (const auto [x, y] : {std::pair{0, 0}, std::pair{5, 7}, std::pair{30, 20}}) {
    for (int inside = 0; inside < 3; ++inside) {
      EXPECT_EQ(drawn.At(kMargin + 3 * x + inside, kMargin + 3 * y + inside), Dot(x, y))
          << "dot " << x << ", " << y;
    }
  }

  // The keys scroll, never past either end.
  SendMessageW(handle, WM_KEYDOWN, VK_DOWN, 0);
  SendMessageW(handle, WM_KEYDOWN, VK_RIGHT, 0);
  const POINT stepped = view->ScrollPosition();
  EXPECT_GT(stepped.x, 0);
  EXPECT_GT(stepped.y, 0);
  drawn = Draw(handle);
  EXPECT_EQ(drawn.At(kMargin + 3 * 30 - stepped.x, kMargin + 3 * 20 - stepped.y), Dot(30, 20));
  SendMessageW(handle, WM_KEYDOWN, VK_END, 0);
  RECT client;
  GetClientRect(handle, &client);
  EXPECT_EQ(view->ScrollPosition().y, 3 * kHeight + 2 * kMargin - client.bottom);
  SendMessageW(handle, WM_KEYDOWN, VK_NEXT, 0);
  EXPECT_EQ(view->ScrollPosition().y, 3 * kHeight + 2 * kMargin - client.bottom);
  SCROLLINFO bar{sizeof bar, SIF_POS};
  GetScrollInfo(handle, SB_VERT, &bar);
  EXPECT_EQ(bar.nPos, view->ScrollPosition().y);
  SendMessageW(handle, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(view->ScrollPosition().y, 0);
  for (int step = 0; step < 3; ++step) SendMessageW(handle, WM_KEYDOWN, VK_LEFT, 0);
  EXPECT_EQ(view->ScrollPosition().x, 0);

  // Small enough again: no bars, nothing scrolled.
  view->SetScale(0.5);
  EXPECT_FALSE(BarShows(handle, WS_HSCROLL));
  EXPECT_FALSE(BarShows(handle, WS_VSCROLL));
  EXPECT_EQ(view->ScrollPosition().x, 0);
  EXPECT_EQ(view->ScrollPosition().y, 0);
}

TEST_F(PictureViewTest, TheWheelIsToldInNotchesAndTheDotUnderTheMouseStaysUnderIt) {
  constexpr int kWidth = 400;
  constexpr int kHeight = 300;
  view->ShowPicture(kWidth, kHeight, Sample(kWidth, kHeight));
  view->SetScale(1.0);
  const POINT mouse{70, 50};
  const double dotX = DotUnder(mouse.x, view->ScrollPosition().x);
  const double dotY = DotUnder(mouse.y, view->ScrollPosition().y);

  // Half a notch tells nothing yet; the second half makes one.
  TurnWheel(WHEEL_DELTA / 2, mouse);
  EXPECT_TRUE(wheel.empty());
  TurnWheel(WHEEL_DELTA / 2, mouse);
  EXPECT_EQ(wheel, std::vector<int>{1});
  EXPECT_EQ(view->Scale(), 2.0);
  EXPECT_NEAR(DotUnder(mouse.x, view->ScrollPosition().x), dotX, 0.5);
  EXPECT_NEAR(DotUnder(mouse.y, view->ScrollPosition().y), dotY, 0.5);

  TurnWheel(2 * WHEEL_DELTA, mouse);
  EXPECT_EQ(view->Scale(), 8.0);
  EXPECT_NEAR(DotUnder(mouse.x, view->ScrollPosition().x), dotX, 0.5);
  TurnWheel(-WHEEL_DELTA, mouse);
  EXPECT_EQ(wheel, (std::vector<int>{1, 2, -1}));
  EXPECT_NEAR(DotUnder(mouse.y, view->ScrollPosition().y), dotY, 0.5);

  // Any other change of scale keeps the middle where it is.
  RECT client;
  GetClientRect(view->Handle(), &client);
  const double middle = DotUnder(client.right / 2, view->ScrollPosition().x);
  view->SetScale(2.0);
  EXPECT_NEAR(DotUnder(client.right / 2, view->ScrollPosition().x), middle, 0.5);
}

TEST_F(PictureViewTest, CharactersGoToTheOwnerAndItsRoomIsTheInsideLessTheMargins) {
  const HWND handle = view->Handle();
  const auto code = SendMessageW(handle, WM_GETDLGCODE, 0, 0);
  EXPECT_TRUE(code & DLGC_WANTARROWS);
  EXPECT_TRUE(code & DLGC_WANTCHARS);
  SendMessageW(handle, WM_CHAR, L'+', 0);
  SendMessageW(handle, WM_CHAR, L'x', 0);
  EXPECT_EQ(typed, (std::vector<wchar_t>{L'+', L'x'}));

  RECT client;
  GetClientRect(handle, &client);
  const SIZE room = view->Room();
  EXPECT_EQ(room.cx, client.right - 2 * kMargin);
  EXPECT_EQ(room.cy, client.bottom - 2 * kMargin);
  // The scroll bars coming take nothing from it: a picture fitted to it needs none.
  view->ShowPicture(600, 600, Sample(600, 600));
  view->SetScale(1.0);
  ASSERT_TRUE(BarShows(handle, WS_VSCROLL));
  const int before = resized;
  EXPECT_EQ(view->Room().cx, room.cx);
  EXPECT_EQ(view->Room().cy, room.cy);
  view->SetScale(double(room.cy) / 600);
  EXPECT_FALSE(BarShows(handle, WS_VSCROLL));
  EXPECT_EQ(resized, before);
  // A change of the view's size is one.
  SetWindowPos(handle, nullptr, 0, 0, kViewWidth + 40, kViewHeight, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(resized, before + 1);
  EXPECT_EQ(view->Room().cx, room.cx + 40);
}

TEST_F(PictureViewTest, WithoutAPictureItShowsItsMessage) {
  view->ShowMessage("Carregando a etiqueta…");
  const Drawn drawn = Draw(view->Handle());
  int white = 0;
  for (const std::uint32_t pixel : drawn.rgb) white += (pixel & 0xffffff) == 0xffffff;
  EXPECT_GT(white, 0) << "the message's letters";
  EXPECT_EQ(drawn.At(0, 0), kBackground);
}

}  // namespace
}  // namespace kalvero
