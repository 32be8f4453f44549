/*
 * Builds the UI tree and converts points between an object's space and the root's. AddChild and
 * RemoveChild keep three records in step: the parent's m_children list, the child's weak m_parent
 * and its raw m_parentRaw. The conversions follow the raw pointer upwards, while the check for
 * cycles locks the weak one. Scene transforms are re-parented along with the UI objects, so both
 * trees keep the same shape.
 */
#include "platform/ui/ui_object.h"

#include <algorithm>

namespace Corvane::Platform {

UIContainer::UIContainer(std::string n) : name(n), gameObject(SceneObject::Create(std::move(n))) {}

UIObject::UIObject(std::string objectName) : name(objectName), m_display(std::make_shared<UIContainer>(objectName)) {}

std::shared_ptr<UIObject> UIObject::Create(std::string name) {
    return std::shared_ptr<UIObject>(new UIObject(std::move(name)));
}

Vector2 UIObject::LocalToGlobal(Vector2 p) const {
    // Each step scales before it offsets. With this object at (100, 20) under a root at (10, 0)
    // with scale 2, (5, 5) becomes (105, 25) and then (220, 50).
    for (const UIObject* o = this; o; o = o->m_parentRaw) p = {o->x + p.x * o->scaleX, o->y + p.y * o->scaleY};
    return p;
}

Vector2 UIObject::GlobalToLocal(Vector2 p) const {
    // Top down from the root. The chain is gathered on the stack (no call per
    // level); a deeper one converts its part above the buffer first.
    constexpr int kBuffer = 16;
    const UIObject* chain[kBuffer];
    int n = 0;
    const UIObject* o = this;
    for (; o && n < kBuffer; o = o->m_parentRaw) chain[n++] = o;
    if (o) p = o->GlobalToLocal(p);
    // A scale of 1 (the usual case) divides by nothing: the same result, sooner.
    auto div = [](float a, float s) { return s == 1.0f ? a : s != 0 ? a / s : 0.0f; };
    while (n > 0) {
        o = chain[--n];
        p = {div(p.x - o->x, o->scaleX), div(p.y - o->y, o->scaleY)};
    }
    return p;
}

std::shared_ptr<UIComponent> UIComponent::Create(std::string name) {
    return std::shared_ptr<UIComponent>(new UIComponent(std::move(name)));
}

UIComponent::~UIComponent() {
    // A child held elsewhere outlives this component. Its weak pointer expires by itself, but the
    // raw one would dangle.
    for (auto& c : m_children) c->m_parentRaw = nullptr;
}

void UIComponent::AddChild(const std::shared_ptr<UIObject>& child) {
    if (!child) throw ArgumentNullException("Value cannot be null.", "child");
    for (const UIObject* up = this; up;) {
        if (up == child.get()) throw ArgumentException("A UI object cannot hold itself or an ancestor.", "child");
        auto p = up->m_parent.lock();
        up = p.get();
    }
    // The child leaves its old parent only after the checks above, so a throw changes nothing.
    // Adding a child already here moves it to the end.
    if (auto old = child->Parent()) old->RemoveChild(child);
    child->m_parent = std::static_pointer_cast<UIComponent>(shared_from_this());
    child->m_parentRaw = this;
    m_children.push_back(child);
    if (child->DisplayObject()->gameObject && DisplayObject()->gameObject)
        child->DisplayObject()->gameObject->GetTransform()->SetParent(DisplayObject()->gameObject->GetTransform());
}

void UIComponent::RemoveChild(const std::shared_ptr<UIObject>& child) {
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end()) return;
    (*it)->m_parent.reset();
    (*it)->m_parentRaw = nullptr;
    m_children.erase(it);
    if (auto go = child->DisplayObject()->gameObject) go->GetTransform()->SetParent({});
}

std::shared_ptr<UITextField> UITextField::Create(std::string name) {
    return std::shared_ptr<UITextField>(new UITextField(std::move(name)));
}

}  // namespace Corvane::Platform
