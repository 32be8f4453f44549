/*
 * Decodes an input into options and three lists of paths, then runs the engine, the offsetter and
 * the static helpers on them in three separate try blocks. A ClipException ends only its own
 * block, while a broken result aborts so that the fuzzer notices. The helpers come last because
 * they clean the subject paths in place.
 */
#include "physics/clip/fuzz/fuzz_clip_entry.h"

#include <cstdlib>

#include "physics/clip/clip_offset.h"

namespace Ostrel::ClipFuzz {

namespace {

// Keeps a pointer to the caller's bytes without copying them. Reads past the end give 0, so an
// input of any length can be decoded.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool More() const { return m_pos < m_size; }
    std::uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    int16_t Short() { return static_cast<int16_t>(Byte() | (Byte() << 8)); }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

// Paths keep their promises: enough points, and a tree whose links agree.
void CheckPaths(const Paths& ps) {
    for (const Path& p : ps)
        if (p.size() < 2) std::abort();
}

void CheckTree(const PolyTree& tree) {
    int nodes = 0;
    for (const PolyNode* n = tree.GetFirst(); n != nullptr; n = n->GetNext()) {
        if (n->Parent() == nullptr) std::abort();
        if (n->Contour().size() < (n->IsOpen() ? 2u : 3u)) std::abort();
        // A loop in the links would make GetNext run for ever; visiting more nodes than the tree
        // owns exposes it.
        if (++nodes > static_cast<int>(tree.m_AllPolys.size())) std::abort();
    }
}

}  // namespace

int FuzzClip(const std::uint8_t* data, std::size_t size) {
    Reader in(data, size);
    const ClipType ct = static_cast<ClipType>(in.Byte() % 4);
    const PolyFillType subjFill = static_cast<PolyFillType>(in.Byte() % 4);
    const PolyFillType clipFill = static_cast<PolyFillType>(in.Byte() % 4);
    // The flag bits are used several times over, for engine options, shift, joins, tolerances and
    // delta, so these settings do not vary independently.
    const std::uint8_t flags = in.Byte();
    // Coordinates are shifted left to reach the full range and its limit.
    const int shift = (flags >> 4) % 18;

    Paths subject, clip, open;
    int budget = 200;  // points in all, keeps the quadratic helpers quick
    while (in.More() && budget > 0) {
        const std::uint8_t head = in.Byte();
        // One byte gives both length and list: head 69 makes 1 + 69 % 24 = 22 points, and 69 >> 6
        // = 1 selects clip.
        const int count = std::min<int>(1 + head % 24, budget);
        budget -= count;
        Path p;
        for (int i = 0; i < count && in.More(); ++i) {
            // The remainder keeps the sign, so -70 becomes -6 and, with shift 3, -48. Multiplying
            // avoids a shift of a negative value.
            const cInt x = static_cast<cInt>(in.Short() % 64) * (cInt{1} << shift);
            const cInt y = static_cast<cInt>(in.Short() % 64) * (cInt{1} << shift);
            p.emplace_back(x, y);
        }
        (head >> 6 == 0 ? subject : head >> 6 == 1 ? clip : open).push_back(std::move(p));
    }

    try {
        ClipEngine c((flags & 7));
        c.AddPaths(subject, ptSubject, true);
        c.AddPaths(clip, ptClip, true);
        c.AddPaths(open, ptSubject, false);
        PolyTree tree;
        c.Execute(ct, tree, subjFill, clipFill);
        CheckTree(tree);
        // The Paths form throws when open paths are present, so it is run only without them.
        if (open.empty()) {
            Paths out;
            c.Execute(ct, out, subjFill, clipFill);
            CheckPaths(out);
        }
    } catch (const ClipException&) {
    }

    try {
        ClipOffset o(2.0 + (flags & 3), 0.25 * (1 + ((flags >> 2) & 3)));
        const JoinType jt = static_cast<JoinType>(flags % 3);
        o.AddPaths(subject, jt, etClosedPolygon);
        o.AddPaths(clip, jt, etClosedLine);
        o.AddPaths(open, jt, static_cast<EndType>(2 + flags % 3));
        // Ranges from -512 to 508. The second Execute uses the opposite sign, so unless delta is 0
        // one call grows and the other shrinks.
        const double delta = static_cast<double>(static_cast<int8_t>(flags)) * 4.0;
        Paths out;
        o.Execute(out, delta);
        CheckPaths(out);
        PolyTree tree;
        o.Execute(tree, -delta);
        CheckTree(tree);
    } catch (const ClipException&) {
    }

    try {
        CheckPaths(ClipEngine::SimplifyPolygons(subject, subjFill));
        // Changes subject itself, so the calls below work on the cleaned paths.
        ClipEngine::CleanPolygons(subject);
        if (!subject.empty() && !clip.empty()) {
            CheckPaths(ClipEngine::MinkowskiSum(clip[0], subject, (flags & 1) != 0));
            CheckPaths(ClipEngine::MinkowskiDiff(clip[0], subject[0]));
            for (const IntPoint& pt : clip[0]) {
                const int r = ClipEngine::PointInPolygon(pt, subject[0]);
                if (r < -1 || r > 1) std::abort();
            }
        }
    } catch (const ClipException&) {
    }
    return 0;
}

}  // namespace Ostrel::ClipFuzz
