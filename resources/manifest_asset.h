// Locates and reads the manifest file "Res/<platform>/" + path through the
// directory search. Not cached and not reference-counted.
//
//   auto m = ManifestAsset::Creator()("manifest.bytes");  m->Load();  m->asset();
//
// Load throws what the manifest reader throws. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "resources/loadable.h"
#include "resources/manifest.h"

namespace Corvane::Runtime {

class ManifestAsset : public Loadable {
public:
    using CreatorFn = std::function<std::shared_ptr<ManifestAsset>(const std::string& fileName)>;
    static const CreatorFn& Creator();
    static void SetCreator(CreatorFn creator);

    // The loaded manifest, or none.
    const std::shared_ptr<Manifest>& asset() const noexcept { return m_asset; }
    // True when the file came from the built-in directory.
    bool isBuiltIn = false;

    void Load() override;

protected:
    void SetAsset(std::shared_ptr<Manifest> m) { m_asset = std::move(m); }

private:
    std::shared_ptr<Manifest> m_asset;
};

}  // namespace Corvane::Runtime
