// Objects loaded from asset bundles: raw data (bytes or text), images decoded
// from PNG, and scene-object templates that can be instantiated into the scene.
//
//   Ref<ImageAsset> logo = bundle->LoadAsset("Assets/UI/Logo.png", TypeOf<ImageAsset>()).As<ImageAsset>();
//   Ref<SceneObject> go = template->Instantiate();
//
// The bundle that loaded an object owns it; unloading the bundle destroys it,
// so every Ref to it tests false afterwards. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/scene_object.h"

namespace Corvane::Platform {

class AssetBundle;

// Base of every object a bundle loads.
class BundleAsset : public EngineObject {
protected:
    BundleAsset() = default;

private:
    friend class AssetBundle;
    void MarkUnloaded() noexcept { MarkDestroyed(); }
};

// Raw bytes, readable as UTF-8 text.
class DataAsset : public BundleAsset {
public:
    DataAsset() = default;
    explicit DataAsset(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    const std::vector<std::uint8_t>& Bytes() const noexcept { return m_bytes; }
    std::string_view Text() const noexcept {
        return {reinterpret_cast<const char*>(m_bytes.data()), m_bytes.size()};
    }

private:
    std::vector<std::uint8_t> m_bytes;
};

// An image as 8-bit RGBA pixels, rows from the top.
class ImageAsset : public BundleAsset {
public:
    ImageAsset() = default;
    ImageAsset(int width, int height, std::vector<std::uint8_t> rgba)
        : m_width(width), m_height(height), m_pixels(std::move(rgba)) {}
    int Width() const noexcept { return m_width; }
    int Height() const noexcept { return m_height; }
    const std::vector<std::uint8_t>& Pixels() const noexcept { return m_pixels; }

    // Decodes a PNG; throws FormatException with the decoder's reason.
    static std::shared_ptr<ImageAsset> DecodePng(const std::uint8_t* data, std::size_t size);

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<std::uint8_t> m_pixels;
};

// A scene-object template (the JSON description of FORMAT.md).
class SceneTemplate : public BundleAsset {
public:
    struct Node {
        std::string name;
        bool active = true;
        std::string tag = "Untagged";
        int layer = 0;
        Vector3 position{};
        Quaternion rotation{};
        Vector3 scale = Vector3::One();
        std::vector<std::string> components;
        std::vector<Node> children;
    };

    SceneTemplate() = default;
    explicit SceneTemplate(Node root) : m_root(std::move(root)) {}
    const Node& Root() const noexcept { return m_root; }

    // Creates the objects (under parent when given) and adds their components.
    // A component type that is not registered is skipped with a warning.
    Ref<SceneObject> Instantiate(const Ref<Transform>& parent = {}) const;
    // The template as scene objects outside every scene (made at the first
    // call, then the same each time): what a loaded template object is.
    // Its components get no callbacks; copies made with Instantiate do.
    Ref<SceneObject> TemplateObject() const;

    // Parses a template; throws FormatException naming what is wrong.
    static std::shared_ptr<SceneTemplate> Parse(std::string_view json, std::string defaultName);

    static constexpr int kMaxDepth = 32;

private:
    Node m_root;
    mutable Ref<SceneObject> m_object;
};

}  // namespace Corvane::Platform
