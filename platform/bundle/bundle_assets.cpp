/*
 * Decodes images and scene templates from raw bytes and builds scene objects from the templates.
 * Template text passes a nesting check, the JSON parser and then ReadNode, which turns it into a
 * tree of plain nodes; Build later walks that tree to create objects, either anew for each
 * Instantiate or once for TemplateObject. Malformed data throws FormatException while decoding,
 * whereas a component type that cannot be created only logs a warning during the build.
 */
#include "platform/bundle/bundle_assets.h"

#include <png.h>

#include <nlohmann/json.hpp>

#include <string>

#include "platform/base/errors.h"
#include "platform/base/type_registry.h"
#include "platform/console/console.h"

namespace Corvane::Platform {

namespace {
// Larger images are refused before any pixel memory is taken.
constexpr std::size_t kMaxImageBytes = std::size_t{1} << 28;

using Json = nlohmann::json;

// Deep nesting is refused before parsing, so the recursive parser stays shallow.
void CheckNesting(std::string_view text) {
    // A node at level n opens at bracket 2n - 1, so level 3 opens at bracket 5. The limit leaves a
    // little slack above that; ReadNode enforces the exact depth.
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // Skips the escaped character, so that \" does not end the string and brackets after
            // it are still taken as text.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            // Each object level takes an object and its "children" array.
            if (++depth > 2 * SceneTemplate::kMaxDepth + 2)
                throw FormatException("Template nests deeper than " + std::to_string(SceneTemplate::kMaxDepth) +
                                      " levels.");
        } else if (c == '}' || c == ']') {
            // May go below zero on unbalanced text, which the JSON parser then rejects.
            --depth;
        }
    }
}

float Number(const Json& v, const std::string& field) {
    if (!v.is_number()) throw FormatException("Template field " + field + " must hold numbers.");
    const double d = v.get<double>();
    // The bounds are the largest finite float, so 1e39 is refused instead of being converted out
    // of range. Written as a negated range test, it would refuse NaN too.
    if (!(d >= -3.4028234663852886e38 && d <= 3.4028234663852886e38))
        throw FormatException("Template field " + field + " holds a number out of range.");
    return static_cast<float>(d);
}

template <std::size_t N>
void ReadFloats(const Json& obj, const char* key, float* out) {
    auto it = obj.find(key);
    // An absent key leaves out untouched, so the caller's defaults stand. A key that is present
    // but null is not an array and throws.
    if (it == obj.end()) return;
    if (!it->is_array() || it->size() != N)
        throw FormatException(std::string("Template field ") + key + " must be an array of " + std::to_string(N) +
                              " numbers.");
    for (std::size_t i = 0; i < N; ++i) out[i] = Number((*it)[i], key);
}

// Converts one JSON object and, through recursion, its children; the root is depth 1. Absent
// fields keep their defaults, unknown keys are ignored, and a known field of the wrong type
// throws.
SceneTemplate::Node ReadNode(const Json& j, const std::string& defaultName, int depth) {
    if (depth > SceneTemplate::kMaxDepth)
        throw FormatException("Template nests deeper than " + std::to_string(SceneTemplate::kMaxDepth) + " levels.");
    if (!j.is_object()) throw FormatException("Template object must be a JSON object.");
    SceneTemplate::Node n;
    n.name = defaultName;
    if (auto it = j.find("name"); it != j.end()) {
        if (!it->is_string()) throw FormatException("Template field name must be a text.");
        n.name = it->get<std::string>();
    }
    if (auto it = j.find("active"); it != j.end()) {
        if (!it->is_boolean()) throw FormatException("Template field active must be true or false.");
        n.active = it->get<bool>();
    }
    if (auto it = j.find("tag"); it != j.end()) {
        if (!it->is_string()) throw FormatException("Template field tag must be a text.");
        n.tag = it->get<std::string>();
    }
    if (auto it = j.find("layer"); it != j.end()) {
        // The type test runs first, so 3.0 is refused as a non-integer. Unsigned values too large
        // for long long turn negative and fail the lower bound.
        if (!it->is_number_integer() || it->get<long long>() < 0 || it->get<long long>() > 31)
            throw FormatException("Template field layer must be an integer from 0 to 31.");
        n.layer = it->get<int>();
    }
    // Defaults for absent fields: no offset, the identity rotation and unit scale.
    float p[3] = {0, 0, 0}, q[4] = {0, 0, 0, 1}, s[3] = {1, 1, 1};
    ReadFloats<3>(j, "position", p);
    ReadFloats<4>(j, "rotation", q);
    ReadFloats<3>(j, "scale", s);
    n.position = {p[0], p[1], p[2]};
    n.rotation = {q[0], q[1], q[2], q[3]};
    n.scale = {s[0], s[1], s[2]};
    if (auto it = j.find("components"); it != j.end()) {
        if (!it->is_array()) throw FormatException("Template field components must be an array of type names.");
        for (auto& c : *it) {
            if (!c.is_string()) throw FormatException("Template field components must be an array of type names.");
            // Only the name is stored. Build looks the type up, so a template can be parsed before
            // its component types are registered.
            n.components.push_back(c.get<std::string>());
        }
    }
    if (auto it = j.find("children"); it != j.end()) {
        if (!it->is_array()) throw FormatException("Template field children must be an array of objects.");
        for (auto& c : *it) n.children.push_back(ReadNode(c, "New Game Object", depth + 1));
    }
    return n;
}

Ref<SceneObject> Build(const SceneTemplate::Node& n, const Ref<Transform>& parent, const std::string& templateName,
                       bool outsideScenes = false) {
    // Only a root without a parent can become a template object: the recursive call below passes a
    // parent and leaves outsideScenes false.
    Ref<SceneObject> go = outsideScenes && !parent ? SceneObject::CreateTemplate(n.name) : SceneObject::Create(n.name);
    go->SetTag(n.tag);
    go->SetLayer(n.layer);
    auto t = go->GetTransform();
    if (parent) t->SetParent(parent);
    // Local values are written after the parent is set, so they apply relative to it and override
    // any change SetParent made to them.
    t->SetLocalPosition(n.position);
    t->SetLocalRotation(n.rotation);
    t->SetLocalScale(n.scale);
    // Children first, and deactivation before components, so that no Awake
    // runs on an object that the template leaves inactive.
    if (!n.active) go->SetActive(false);
    for (auto& c : n.children) Build(c, t, templateName);
    for (auto& typeName : n.components) {
        const TypeInfo* type = FindType(typeName);
        std::shared_ptr<Component> comp;
        // comp stays null for an unknown name, a type without a factory (abstract or not
        // default-constructible) or a class that is no Component. That one is skipped and the rest
        // are still added.
        if (type && type->Factory) comp = std::dynamic_pointer_cast<Component>(type->Factory());
        if (!comp) {
            Console::LogWarning("The component type '" + typeName + "' of template '" + templateName +
                                "' is missing.");
            continue;
        }
        go->AddComponent(comp);
    }
    return go;
}

}  // namespace

std::shared_ptr<ImageAsset> ImageAsset::DecodePng(const std::uint8_t* data, std::size_t size) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // This first stage reads only the header, so the dimensions can be checked before pixel memory
    // is allocated.
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        std::string reason = image.message;
        png_image_free(&image);
        throw FormatException("PNG data does not decode: " + reason);
    }
    // Must be set before the final read: it makes libpng convert every colour type to 4 bytes per
    // pixel, which the size below relies on.
    image.format = PNG_FORMAT_RGBA;
    // Widened before multiplying, so the product is not computed in 32 bits. 8192 x 8192 x 4 is
    // exactly 2^28 and passes; one more column is refused.
    const std::size_t bytes = static_cast<std::size_t>(image.width) * image.height * 4;
    if (image.width == 0 || image.height == 0 || bytes > kMaxImageBytes) {
        png_image_free(&image);
        throw FormatException("PNG image of " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                              " pixels is too large.");
    }
    std::vector<std::uint8_t> pixels(bytes);
    // A row stride of 0 asks for tightly packed rows, matching the buffer size.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        std::string reason = image.message;
        png_image_free(&image);
        throw FormatException("PNG data does not decode: " + reason);
    }
    // The size cap allows at most 2^26 pixels, so both dimensions fit an int.
    int w = static_cast<int>(image.width), h = static_cast<int>(image.height);
    png_image_free(&image);
    return std::make_shared<ImageAsset>(w, h, std::move(pixels));
}

std::shared_ptr<SceneTemplate> SceneTemplate::Parse(std::string_view json, std::string defaultName) {
    CheckNesting(json);
    // The last argument turns parser exceptions off. Bad text gives a discarded value, reported
    // below as the FormatException that LoadAsset catches.
    Json j = Json::parse(json.begin(), json.end(), nullptr, false);
    if (j.is_discarded()) throw FormatException("Template is not valid JSON.");
    return std::make_shared<SceneTemplate>(ReadNode(j, defaultName, 1));
}

// Every call builds a new, independent hierarchy from the same nodes, under parent when one is
// given.
Ref<SceneObject> SceneTemplate::Instantiate(const Ref<Transform>& parent) const {
    if (IsDestroyed()) throw NullReferenceException();
    return Build(m_root, parent, Name());
}

Ref<SceneObject> SceneTemplate::TemplateObject() const {
    if (IsDestroyed()) throw NullReferenceException();
    // Built at the first call and then shared by later ones; it is built again only if the stored
    // reference tests false.
    if (!m_object) m_object = Build(m_root, {}, Name(), true);
    return m_object;
}

}  // namespace Corvane::Platform
