// The MSAA server of a drawn window, asked in its own thread as oleacc's clients ask: a window
// of three nodes, one of them held by a native child window.
#include <windows.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw/accessible_win32.h"

namespace qv {
namespace {

constexpr wchar_t kClass[] = L"QuorvellAccessTest";

// Takes over the BSTR and frees it, so the caller must not use it again. A null string gives an
// empty result.
std::wstring text(BSTR s) {
  std::wstring out = s ? std::wstring(s, SysStringLen(s)) : std::wstring();
  SysFreeString(s);
  return out;
}

// The window under test's server; the window procedure hands it its messages.
AccessibleWindow* server = nullptr;

// `server` is null while SetUp creates the window, so those messages take the default path.
// Afterwards WM_GETOBJECT goes to the server first and falls back to the system when it gives no
// answer, and WM_DESTROY tells the server that its window is going.
LRESULT CALLBACK testProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_GETOBJECT && server)
    if (const auto answered = server->answer(w, wp, lp)) return *answered;
  if (msg == WM_DESTROY && server) server->gone();
  return DefWindowProcW(w, msg, wp, lp);
}

// The window belongs to the test's own thread, so its messages are handled during the calls that
// cause them and no message loop is needed.
class AccessibleWin : public ::testing::Test {
 protected:
  void SetUp() override {
    // COM has to be ready on this thread before any accessible object is asked for.
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    WNDCLASSW wc{};
    wc.lpfnWndProc = testProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kClass;
    RegisterClassW(&wc);
    window = CreateWindowExW(0, kClass, L"测试窗口", WS_POPUP | WS_VISIBLE, 100, 80, 400, 300, nullptr, nullptr,
                             wc.hInstance, nullptr);
    ASSERT_TRUE(window);
    edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 10, 200, 100, 30, window, nullptr, wc.hInstance,
                           nullptr);
    ASSERT_TRUE(edit);
    server = &access;
  }
  // The order matters. The object is released while COM is still up, the window is destroyed while
  // `server` is set so that the server hears of it, and the class can be unregistered only once no
  // window uses it. IsWindow covers the test that destroys the window itself.
  void TearDown() override {
    if (object) object->Release();
    if (IsWindow(window)) DestroyWindow(window);
    server = nullptr;
    UnregisterClassW(kClass, GetModuleHandleW(nullptr));
    CoUninitialize();
  }

  // Rectangles are in client coordinates. `focused` is an index from 0, while MSAA child ids count
  // from 1, so node 1, the button, is child 2 in the tests. The last node covers the same area as
  // the edit control and carries its handle.
  AccessTree tree() const {
    AccessTree t;
    t.nodes.resize(3);
    t.nodes[0].role = AccessRole::StaticText, t.nodes[0].name = "剩余 00:01:00", t.nodes[0].r = {10, 10, 110, 40};
    t.nodes[1].role = AccessRole::PushButton, t.nodes[1].name = "开始", t.nodes[1].r = {10, 50, 110, 90};
    t.nodes[1].key = "start";
    t.nodes[2].role = AccessRole::EditableText, t.nodes[2].name = "天数", t.nodes[2].value = "3";
    t.nodes[2].r = {10, 200, 110, 230}, t.nodes[2].window = reinterpret_cast<uintptr_t>(edit);
    t.focused = 1;
    return t;
  }

  // Goes through the system as a client would: the call sends WM_GETOBJECT to the window, which
  // reaches testProc. The caller owns the returned reference, and a failure gives null.
  IAccessible* ask() {
    IAccessible* acc = nullptr;
    EXPECT_TRUE(SUCCEEDED(AccessibleObjectFromWindow(window, DWORD(OBJID_CLIENT), kIidAccessible,
                                                     reinterpret_cast<void**>(&acc))));
    return acc;
  }

  HWND window = nullptr, edit = nullptr;
  std::vector<std::string> pressed;
  // The first callback supplies the current tree; the second receives the node to press and
  // records its key, so `pressed` shows which presses got through.
  AccessibleWindow access{[this] { return tree(); }, [this](const AccessNode& n) {
                            pressed.push_back(n.key);
                            return true;
                          }};
  IAccessible* object = nullptr;
};

TEST_F(AccessibleWin, ChildrenAnswerWithTheirRolesNamesStatesAndScreenPlaces) {
  object = ask();
  ASSERT_TRUE(object);
  LONG count = 0;
  ASSERT_EQ(object->get_accChildCount(&count), S_OK);
  EXPECT_EQ(count, 3);
  BSTR s = nullptr;
  ASSERT_EQ(object->get_accName(longVariant(CHILDID_SELF), &s), S_OK);
  EXPECT_EQ(text(s), L"测试窗口");
  ASSERT_EQ(object->get_accName(longVariant(2), &s), S_OK);
  EXPECT_EQ(text(s), L"开始");
  ASSERT_EQ(object->get_accValue(longVariant(3), &s), S_OK);
  EXPECT_EQ(text(s), L"3");
  ASSERT_EQ(object->get_accDefaultAction(longVariant(2), &s), S_OK);
  EXPECT_EQ(text(s), L"按下");
  EXPECT_EQ(object->get_accDefaultAction(longVariant(1), &s), S_FALSE) << "a text has no action";

  VARIANT v;
  ASSERT_EQ(object->get_accRole(longVariant(1), &v), S_OK);
  EXPECT_EQ(v.lVal, ROLE_SYSTEM_STATICTEXT);
  ASSERT_EQ(object->get_accRole(longVariant(CHILDID_SELF), &v), S_OK);
  EXPECT_EQ(v.lVal, ROLE_SYSTEM_CLIENT);
  // The tree's focus is the node's while the window holds the system's focus.
  SetFocus(window);
  ASSERT_EQ(object->get_accState(longVariant(2), &v), S_OK);
  EXPECT_EQ(v.lVal, STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_FOCUSED);
  ASSERT_EQ(object->get_accFocus(&v), S_OK);
  EXPECT_EQ(v.vt, VT_I4);
  EXPECT_EQ(v.lVal, 2);

  LONG x = 0, y = 0, w = 0, h = 0;
  ASSERT_EQ(object->accLocation(&x, &y, &w, &h, longVariant(2)), S_OK);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  // Locations are given in screen coordinates, so the node's (10, 50) is offset by the client
  // origin. Its size is 110 - 10 by 90 - 50.
  EXPECT_EQ(x, origin.x + 10);
  EXPECT_EQ(y, origin.y + 50);
  EXPECT_EQ(w, 100);
  EXPECT_EQ(h, 40);

  // Other objects of the window are the system's.
  EXPECT_FALSE(access.answer(window, 0, LPARAM(OBJID_WINDOW)));
  // The tree has three children, so id 4 names nothing. The empty variant below fails as well,
  // because a child id has to be an integer.
  EXPECT_EQ(object->get_accName(longVariant(4), &s), E_INVALIDARG);
  VARIANT wrong;
  VariantInit(&wrong);
  EXPECT_EQ(object->get_accName(wrong, &s), E_INVALIDARG);
}

TEST_F(AccessibleWin, NavigationHitTestingChildWindowsAndTheDefaultAction) {
  object = ask();
  ASSERT_TRUE(object);
  const struct {
    LONG direction, from;
    HRESULT hr;
    LONG to;
  } moves[] = {
      {NAVDIR_FIRSTCHILD, CHILDID_SELF, S_OK, 1}, {NAVDIR_LASTCHILD, CHILDID_SELF, S_OK, 3},
      {NAVDIR_NEXT, 1, S_OK, 2},                  {NAVDIR_NEXT, 3, S_FALSE, 0},
      {NAVDIR_PREVIOUS, 2, S_OK, 1},              {NAVDIR_PREVIOUS, 1, S_FALSE, 0},
  };
  for (const auto& m : moves) {
    VARIANT end;
    EXPECT_EQ(object->accNavigate(m.direction, longVariant(m.from), &end), m.hr) << m.direction << " from " << m.from;
    // The target is compared only on success; a step past either end returns S_FALSE and leads
    // nowhere.
    if (m.hr == S_OK) EXPECT_EQ(end.lVal, m.to) << m.direction << " from " << m.from;
  }

  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  VARIANT hit;
  // The point (60, 70) lies inside the button's rectangle, from (10, 50) to (110, 90).
  ASSERT_EQ(object->accHitTest(origin.x + 60, origin.y + 70, &hit), S_OK);
  EXPECT_EQ(hit.vt, VT_I4);
  EXPECT_EQ(hit.lVal, 2);
  ASSERT_EQ(object->accHitTest(origin.x + 300, origin.y + 10, &hit), S_OK);
  EXPECT_EQ(hit.lVal, CHILDID_SELF) << "on the window, on no node";
  EXPECT_EQ(object->accHitTest(origin.x - 5, origin.y - 5, &hit), S_FALSE) << "off the window";
  // The tree answers for the node a native window holds the keyboard for: found, named, focused
  // as its own simple element.
  ASSERT_EQ(object->accHitTest(origin.x + 50, origin.y + 210, &hit), S_OK);
  EXPECT_EQ(hit.vt, VT_I4);
  EXPECT_EQ(hit.lVal, 3);
  IDispatch* native = nullptr;
  EXPECT_EQ(object->get_accChild(longVariant(3), &native), S_FALSE);
  EXPECT_FALSE(native);
  EXPECT_EQ(object->get_accChild(longVariant(2), &native), S_FALSE) << "a drawn node is a simple element";
  // The tree still names the button as focused, but the edit control now holds the system's focus,
  // so child 3 is reported.
  SetFocus(edit);
  VARIANT v;
  ASSERT_EQ(object->get_accFocus(&v), S_OK);
  EXPECT_EQ(v.vt, VT_I4);
  EXPECT_EQ(v.lVal, 3);
  BSTR s = nullptr;
  ASSERT_EQ(object->get_accName(longVariant(3), &s), S_OK);
  // The edit control itself has no text; the name comes from the tree's node.
  EXPECT_EQ(text(s), L"天数");

  EXPECT_EQ(object->accDoDefaultAction(longVariant(2)), S_OK);
  EXPECT_EQ(object->accDoDefaultAction(longVariant(1)), DISP_E_MEMBERNOTFOUND) << "a text is not pressed";
  EXPECT_EQ(pressed, std::vector<std::string>{"start"});

  // A hidden window's buttons are invisible and a reader cannot press them.
  ShowWindow(window, SW_HIDE);
  ASSERT_EQ(object->get_accState(longVariant(2), &v), S_OK);
  // Hiding the window leaves only the invisible flag: the button is no longer focusable, has no
  // default action and refuses to be pressed, so `pressed` keeps its single entry.
  EXPECT_EQ(v.lVal, STATE_SYSTEM_INVISIBLE);
  EXPECT_EQ(object->get_accDefaultAction(longVariant(2), &s), S_FALSE);
  EXPECT_EQ(object->accDoDefaultAction(longVariant(2)), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(pressed, std::vector<std::string>{"start"});
}

TEST_F(AccessibleWin, AnObjectHeldPastTheWindowAnswersDisconnected) {
  object = ask();
  ASSERT_TRUE(object);
  // The test's reference keeps the object alive, but WM_DESTROY has cut it off from the window.
  // Later calls report the disconnection, and the press callback is not reached.
  DestroyWindow(window);
  LONG count = 0;
  EXPECT_EQ(object->get_accChildCount(&count), RPC_E_DISCONNECTED);
  BSTR s = nullptr;
  EXPECT_EQ(object->get_accName(longVariant(1), &s), RPC_E_DISCONNECTED);
  EXPECT_EQ(object->accDoDefaultAction(longVariant(2)), RPC_E_DISCONNECTED);
  EXPECT_TRUE(pressed.empty());

  // A window made again is served again, while the old object stays disconnected.
  window = CreateWindowExW(0, kClass, L"测试窗口", WS_POPUP | WS_VISIBLE, 100, 80, 400, 300, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  ASSERT_TRUE(window);
  IAccessible* again = ask();
  ASSERT_TRUE(again);
  EXPECT_EQ(again->get_accChildCount(&count), S_OK);
  EXPECT_EQ(count, 3);
  // TearDown releases only `object`, so this second reference is given back here. The new window
  // is destroyed there, as it was stored in `window`.
  again->Release();
  EXPECT_EQ(object->get_accChildCount(&count), RPC_E_DISCONNECTED);
}

}  // namespace
}  // namespace qv
