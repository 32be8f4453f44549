// The UI toolkit's object tree: objects placed in pixels from the top-left
// of their parent, y growing downwards, with size and scale, components that
// hold children, and text fields. Each object draws through a display
// container that lives on a scene object.
//
//   auto root = UIComponent::Create("root");
//   auto label = UITextField::Create("label");  label->SetXY(100, 20);
//   root->AddChild(label);
//   Vector2 g = label->LocalToGlobal({5, 5});   // (105, 25) under an unmoved root
//
// Objects are shared; a parent holds its children, a child names its parent
// weakly. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/scene/math_types.h"
#include "platform/scene/scene_object.h"

namespace Corvane::Platform {

class UIComponent;

// The drawing side of a UI object, on its own scene object.
class UIContainer {
public:
    explicit UIContainer(std::string name);
    std::string name;
    Ref<SceneObject> gameObject;
};

class UIObject : public std::enable_shared_from_this<UIObject> {
public:
    static std::shared_ptr<UIObject> Create(std::string name = {});
    virtual ~UIObject() = default;

    std::string name;
    float x = 0, y = 0;
    float width = 0, height = 0;
    float scaleX = 1, scaleY = 1;

    void SetXY(float px, float py) {
        x = px;
        y = py;
    }
    void SetSize(float w, float h) {
        width = w;
        height = h;
    }
    void SetScale(float sx, float sy) {
        scaleX = sx;
        scaleY = sy;
    }
    std::shared_ptr<UIComponent> Parent() const { return m_parent.lock(); }
    // The container the object draws through (made with the object).
    const std::shared_ptr<UIContainer>& DisplayObject() const { return m_display; }

    // A point of this object's space in the root's (global) space, through
    // every ancestor: p -> (x + p.x * scaleX, y + p.y * scaleY).
    Vector2 LocalToGlobal(Vector2 pt) const;
    // The inverse; a zero scale maps its axis to 0.
    Vector2 GlobalToLocal(Vector2 pt) const;

protected:
    explicit UIObject(std::string objectName);

private:
    friend class UIComponent;
    std::weak_ptr<UIComponent> m_parent;
    // Cleared by the parent when it lets the child go or dies: conversions
    // walk the chain without locking.
    const UIObject* m_parentRaw = nullptr;
    std::shared_ptr<UIContainer> m_display;
};

class UIComponent : public UIObject {
public:
    static std::shared_ptr<UIComponent> Create(std::string name = {});
    ~UIComponent() override;
    // Moves the child here (from any earlier parent), last.
    void AddChild(const std::shared_ptr<UIObject>& child);
    void RemoveChild(const std::shared_ptr<UIObject>& child);
    const std::vector<std::shared_ptr<UIObject>>& Children() const { return m_children; }
    // The container that holds the children's containers (the display object's scene object is its root).
    const std::shared_ptr<UIContainer>& RootContainer() const { return DisplayObject(); }

protected:
    using UIObject::UIObject;

private:
    std::vector<std::shared_ptr<UIObject>> m_children;
};

class UITextField : public UIObject {
public:
    static std::shared_ptr<UITextField> Create(std::string name = {});
    std::string text;

protected:
    using UIObject::UIObject;
};

}  // namespace Corvane::Platform
