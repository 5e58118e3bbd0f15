#include "draw/accessible_win32.h"

#include <oleacc.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "common/library_search_win32.h"
#include "common/wide_win32.h"

namespace qv {

// What the window's owner and every object handed to a client share. The objects outlive the
// window as long as a client holds them; then hwnd is null and the functions are empty.
struct AccessLink {
  HWND hwnd = nullptr;
  AccessibleWindow::TreeFn tree;
  AccessibleWindow::PressFn press;
};

namespace {

// Defined by value: in a static link the import library's copies of these read as garbage.
constexpr IID kIidUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr IID kIidDispatch{0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

constexpr wchar_t kPressAction[] = L"按下";

BSTR bstr(std::string_view utf8) {
  const std::wstring w = u16(utf8);
  return SysAllocStringLen(w.data(), UINT(w.size()));
}

// A text answer: S_FALSE and no text for an empty one.
HRESULT textAnswer(std::string_view utf8, BSTR* out) {
  if (!out) return E_POINTER;
  *out = utf8.empty() ? nullptr : bstr(utf8);
  return utf8.empty() ? S_FALSE : S_OK;
}


RECT screenRect(HWND w, Rect r) {
  POINT a{r.Left, r.Top}, b{r.Right, r.Bottom};
  ClientToScreen(w, &a);
  ClientToScreen(w, &b);
  return {a.x, a.y, b.x, b.y};
}

uint32_t winEventOf(AccessEventKind kind) {
  switch (kind) {
    case AccessEventKind::Reorder: return EVENT_OBJECT_REORDER;
    case AccessEventKind::Focus: return EVENT_OBJECT_FOCUS;
    case AccessEventKind::NameChange: return EVENT_OBJECT_NAMECHANGE;
    case AccessEventKind::StateChange: return EVENT_OBJECT_STATECHANGE;
    case AccessEventKind::LocationChange: return EVENT_OBJECT_LOCATIONCHANGE;
    case AccessEventKind::ValueChange: return EVENT_OBJECT_VALUECHANGE;
  }
  return EVENT_OBJECT_REORDER;
}

// The client area of one window as MSAA reads it: the window itself (CHILDID_SELF) and one simple
// element per node of the tree at the time of each call. Made for a native child that stands for a
// node (standsFor), it is that node alone: CHILDID_SELF answers as the node, with no children.
class DrawnAccessible final : public IAccessible {
 public:
  explicit DrawnAccessible(std::shared_ptr<AccessLink> link, HWND standsFor = nullptr)
      : link_(std::move(link)), standsFor_(standsFor) {}

  // ---- IUnknown ----
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (!IsEqualIID(iid, kIidUnknown) && !IsEqualIID(iid, kIidDispatch) && !IsEqualIID(iid, kIidAccessible)) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    *out = static_cast<IAccessible*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(InterlockedIncrement(&refs_)); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = InterlockedDecrement(&refs_);
    if (left == 0) delete this;
    return ULONG(left);
  }

  // ---- IDispatch: clients call IAccessible directly ----
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

  // ---- IAccessible ----
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    if (!parent) return E_POINTER;
    *parent = nullptr;
    if (!alive()) return RPC_E_DISCONNECTED;
    if (standsFor_) {
      *parent = new DrawnAccessible(link_);
      return S_OK;
    }
    IAccessible* frame = nullptr;
    const HRESULT hr = CreateStdAccessibleObject(link_->hwnd, OBJID_WINDOW, kIidAccessible,
                                                 reinterpret_cast<void**>(&frame));
    *parent = frame;
    return FAILED(hr) ? hr : S_OK;
  }

  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
    if (!count) return E_POINTER;
    if (!alive()) return RPC_E_DISCONNECTED;
    *count = standsFor_ ? 0 : LONG(link_->tree().nodes.size());
    return S_OK;
  }

  // Every node is a simple element, a native child's too: the tree answers for it, as the
  // platform's controls tell a reader little (under Wine nothing) of what they are for.
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    return withNode(child, [](const AccessTree&, size_t) { return S_FALSE; });
  }

  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    if (!name) return E_POINTER;
    *name = nullptr;
    if (isSelf(child)) {
      if (!alive()) return RPC_E_DISCONNECTED;
      wchar_t title[256] = L"";
      GetWindowTextW(link_->hwnd, title, 256);
      return textAnswer(fromU16(title), name);
    }
    return withNode(child, [&](const AccessTree& t, size_t i) { return textAnswer(t.nodes[i].name, name); });
  }

  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    if (!value) return E_POINTER;
    *value = nullptr;
    if (isSelf(child)) return alive() ? S_FALSE : RPC_E_DISCONNECTED;
    return withNode(child, [&](const AccessTree& t, size_t i) { return textAnswer(t.nodes[i].value, value); });
  }

  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override { return noText(child, text); }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* text) override { return noText(child, text); }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* text) override { return noText(child, text); }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override {
    if (topic) *topic = 0;
    return noText(child, file);
  }

  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    if (!role) return E_POINTER;
    VariantInit(role);
    if (isSelf(child)) {
      if (!alive()) return RPC_E_DISCONNECTED;
      *role = longVariant(LONG(kMsaaRoleClient));
      return S_OK;
    }
    return withNode(child, [&](const AccessTree& t, size_t i) {
      *role = longVariant(LONG(msaaRole(t.nodes[i].role)));
      return S_OK;
    });
  }

  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    if (!state) return E_POINTER;
    VariantInit(state);
    if (isSelf(child)) {
      if (!alive()) return RPC_E_DISCONNECTED;
      LONG bits = STATE_SYSTEM_FOCUSABLE;
      if (GetFocus() == link_->hwnd) bits |= STATE_SYSTEM_FOCUSED;
      if (!IsWindowVisible(link_->hwnd)) bits |= STATE_SYSTEM_INVISIBLE;
      if (!MonitorFromWindow(link_->hwnd, MONITOR_DEFAULTTONULL)) bits |= STATE_SYSTEM_OFFSCREEN;
      *state = longVariant(bits);
      return S_OK;
    }
    return withNode(child, [&](const AccessTree& t, size_t i) {
      LONG bits = LONG(msaaState(t, i));
      // The keyboard focus is the node's only while the window, or its native child, has the system's;
      // the object of a native child is its node, focused while the child has the keyboard.
      if (standsFor_ && GetFocus() == standsFor_) bits |= STATE_SYSTEM_FOCUSED;
      if (standsFor_ ? GetFocus() != standsFor_ : !holdsFocus(t.nodes[i])) bits &= ~LONG(STATE_SYSTEM_FOCUSED);
      *state = longVariant(bits);
      return S_OK;
    });
  }

  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
    if (!focus) return E_POINTER;
    VariantInit(focus);
    if (!alive()) return RPC_E_DISCONNECTED;
    const HWND has = GetFocus();
    if (standsFor_) {
      if (has != standsFor_) return S_FALSE;
      *focus = longVariant(CHILDID_SELF);
      return S_OK;
    }
    const AccessTree t = link_->tree();
    if (has == link_->hwnd) {
      *focus = longVariant(t.focused >= 0 ? LONG(t.focused + 1) : LONG(CHILDID_SELF));
      return S_OK;
    }
    for (size_t i = 0; i < t.nodes.size(); ++i) {
      if (!has || t.nodes[i].window != reinterpret_cast<uintptr_t>(has)) continue;
      *focus = longVariant(LONG(i + 1));
      return S_OK;
    }
    return S_FALSE;
  }

  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
    if (!selection) return E_POINTER;
    VariantInit(selection);
    return alive() ? S_FALSE : RPC_E_DISCONNECTED;
  }

  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    if (!action) return E_POINTER;
    *action = nullptr;
    if (isSelf(child)) return alive() ? S_FALSE : RPC_E_DISCONNECTED;
    return withNode(child, [&](const AccessTree& t, size_t i) {
      if (!msaaPressable(t, i)) return S_FALSE;
      *action = SysAllocString(kPressAction);
      return S_OK;
    });
  }

  HRESULT STDMETHODCALLTYPE accSelect(LONG, VARIANT child) override {
    return isSelf(child) || alive() ? DISP_E_MEMBERNOTFOUND : RPC_E_DISCONNECTED;
  }

  HRESULT STDMETHODCALLTYPE accLocation(LONG* x, LONG* y, LONG* w, LONG* h, VARIANT child) override {
    if (!x || !y || !w || !h) return E_POINTER;
    *x = *y = *w = *h = 0;
    const auto place = [&](Rect r) {
      const RECT s = screenRect(link_->hwnd, r);
      *x = s.left, *y = s.top, *w = s.right - s.left, *h = s.bottom - s.top;
      return S_OK;
    };
    if (isSelf(child)) {
      if (!alive()) return RPC_E_DISCONNECTED;
      RECT rc{};
      GetClientRect(link_->hwnd, &rc);
      return place({0, 0, rc.right, rc.bottom});
    }
    return withNode(child, [&](const AccessTree& t, size_t i) { return place(t.nodes[i].r); });
  }

  HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
    if (!end) return E_POINTER;
    VariantInit(end);
    if (!alive()) return RPC_E_DISCONNECTED;
    if (start.vt != VT_I4) return E_INVALIDARG;
    // A node alone has no children, and its siblings are the window's to find.
    if (standsFor_) return S_FALSE;
    const LONG count = LONG(link_->tree().nodes.size()), from = start.lVal;
    if (from < 0 || from > count) return E_INVALIDARG;
    LONG to = 0;
    switch (direction) {
      case NAVDIR_FIRSTCHILD: to = from == CHILDID_SELF && count > 0 ? 1 : 0; break;
      case NAVDIR_LASTCHILD: to = from == CHILDID_SELF ? count : 0; break;
      case NAVDIR_NEXT:
      case NAVDIR_RIGHT:
      case NAVDIR_DOWN: to = from != CHILDID_SELF && from < count ? from + 1 : 0; break;
      case NAVDIR_PREVIOUS:
      case NAVDIR_LEFT:
      case NAVDIR_UP: to = from > 1 ? from - 1 : 0; break;
      default: return E_INVALIDARG;
    }
    if (to == 0) return S_FALSE;
    *end = longVariant(to);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* hit) override {
    if (!hit) return E_POINTER;
    VariantInit(hit);
    if (!alive()) return RPC_E_DISCONNECTED;
    POINT p{x, y};
    ScreenToClient(link_->hwnd, &p);
    RECT rc{};
    GetClientRect(link_->hwnd, &rc);
    if (!PtInRect(&rc, p)) return S_FALSE;
    if (standsFor_) {
      RECT own{};
      GetWindowRect(standsFor_, &own);
      if (!PtInRect(&own, POINT{x, y})) return S_FALSE;
      *hit = longVariant(CHILDID_SELF);
      return S_OK;
    }
    const AccessTree t = link_->tree();
    // Nodes do not overlap where it matters; the last one holding the point wins, as in hit testing.
    for (size_t i = t.nodes.size(); i-- > 0;) {
      const Rect& r = t.nodes[i].r;
      if (p.x < r.Left || p.x >= r.Right || p.y < r.Top || p.y >= r.Bottom) continue;
      *hit = longVariant(LONG(i + 1));
      return S_OK;
    }
    *hit = longVariant(CHILDID_SELF);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    if (isSelf(child)) return alive() ? DISP_E_MEMBERNOTFOUND : RPC_E_DISCONNECTED;
    return withNode(child, [&](const AccessTree& t, size_t i) {
      // A copy: the press may change what the tree holds.
      const AccessNode node = t.nodes[i];
      return msaaPressable(t, i) && link_->press(node) ? S_OK : DISP_E_MEMBERNOTFOUND;
    });
  }

  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

 private:
  bool alive() const { return link_->hwnd && IsWindow(link_->hwnd) && (!standsFor_ || IsWindow(standsFor_)); }
  // The window's client object itself; for a native child's object, CHILDID_SELF is its node.
  bool isSelf(const VARIANT& child) const { return !standsFor_ && child.vt == VT_I4 && child.lVal == CHILDID_SELF; }
  bool holdsFocus(const AccessNode& n) const {
    const HWND has = GetFocus();
    return has && (has == link_->hwnd || reinterpret_cast<uintptr_t>(has) == n.window);
  }

  // Runs `answer` on the tree and the index of the node `child` names: RPC_E_DISCONNECTED once the
  // window is gone, E_INVALIDARG for no node of the tree.
  template <typename F>
  HRESULT withNode(const VARIANT& child, F&& answer) {
    if (!alive()) return RPC_E_DISCONNECTED;
    if (child.vt != VT_I4) return E_INVALIDARG;
    AccessTree t = link_->tree();
    t.shown = IsWindowVisible(link_->hwnd) != 0;
    t.onScreen = MonitorFromWindow(link_->hwnd, MONITOR_DEFAULTTONULL) != nullptr;
    if (standsFor_) {
      const auto node = std::ranges::find(t.nodes, reinterpret_cast<uintptr_t>(standsFor_), &AccessNode::window);
      if (child.lVal != CHILDID_SELF || node == t.nodes.end()) return E_INVALIDARG;
      return answer(t, size_t(node - t.nodes.begin()));
    }
    if (child.lVal < 1 || size_t(child.lVal) > t.nodes.size()) return E_INVALIDARG;
    return answer(t, size_t(child.lVal - 1));
  }

  HRESULT noText(const VARIANT& child, BSTR* text) {
    if (!text) return E_POINTER;
    *text = nullptr;
    if (isSelf(child)) return alive() ? S_FALSE : RPC_E_DISCONNECTED;
    return withNode(child, [](const AccessTree&, size_t) { return S_FALSE; });
  }

  LONG refs_ = 1;
  std::shared_ptr<AccessLink> link_;
  HWND standsFor_ = nullptr;
};

}  // namespace

AccessibleWindow::AccessibleWindow(TreeFn tree, PressFn press)
    : link_(std::make_shared<AccessLink>(AccessLink{nullptr, std::move(tree), std::move(press)})) {}

// Objects a client still holds answer disconnected.
AccessibleWindow::~AccessibleWindow() { *link_ = AccessLink{}; }

std::optional<LRESULT> AccessibleWindow::answer(HWND w, WPARAM wp, LPARAM lp) {
  if (LONG(lp) != OBJID_CLIENT || !link_->tree) return std::nullopt;
  link_->hwnd = w;
  return serve(wp, nullptr);
}

std::optional<LRESULT> AccessibleWindow::answerChild(HWND child, WPARAM wp, LPARAM lp) {
  if (LONG(lp) != OBJID_CLIENT || !link_->tree) return std::nullopt;
  link_->hwnd = GetAncestor(child, GA_PARENT);
  return serve(wp, child);
}

LRESULT AccessibleWindow::serve(WPARAM wp, HWND standsFor) {
  if (!librariesLoaded_ && !(librariesLoaded_ = systemLibrariesLoad({"oleacc.dll", "oleaut32.dll"}))) return 0;
  if (!asked_) {
    asked_ = true;
    announcer_.update(link_->tree(), int64_t(GetTickCount64()));
  }
  auto* object = new DrawnAccessible(link_, standsFor);
  const LRESULT result = LresultFromObject(kIidAccessible, wp, object);
  // The result holds its own reference when it succeeded.
  object->Release();
  return result;
}

void AccessibleWindow::announce() {
  if (!asked_ || !link_->hwnd) return;
  const HWND w = link_->hwnd;
  const AccessTree now = link_->tree();
  for (const AccessEvent& e : announcer_.update(now, int64_t(GetTickCount64()))) {
    // A focus neither the window nor the node's native child holds is none.
    if (e.kind == AccessEventKind::Focus && GetFocus() != w &&
        reinterpret_cast<uintptr_t>(GetFocus()) != now.nodes[size_t(e.node)].window)
      continue;
    NotifyWinEvent(winEventOf(e.kind), w, OBJID_CLIENT, e.node < 0 ? CHILDID_SELF : LONG(e.node + 1));
  }
}

void AccessibleWindow::announceFocus() {
  if (!asked_ || !link_->hwnd) return;
  const HWND w = link_->hwnd, has = GetFocus();
  if (has == w) {
    const int32_t focused = link_->tree().focused;
    NotifyWinEvent(EVENT_OBJECT_FOCUS, w, OBJID_CLIENT, focused >= 0 ? LONG(focused + 1) : LONG(CHILDID_SELF));
  } else if (has && GetAncestor(has, GA_PARENT) == w) {
    NotifyWinEvent(EVENT_OBJECT_FOCUS, has, OBJID_CLIENT, CHILDID_SELF);
  }
}

void AccessibleWindow::gone() {
  // The objects handed out keep the old link, emptied; a window made later gets a new one.
  auto next = std::make_shared<AccessLink>(AccessLink{nullptr, std::move(link_->tree), std::move(link_->press)});
  *link_ = AccessLink{};
  link_ = std::move(next);
  asked_ = false;
  announcer_ = AccessAnnouncer{};
}

VARIANT longVariant(LONG v) {
  VARIANT out;
  VariantInit(&out);
  out.vt = VT_I4;
  out.lVal = v;
  return out;
}

}  // namespace qv
