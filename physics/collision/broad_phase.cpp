/*
 * Gathers proxies that need new pairs and turns them into candidate pairs of overlapping fat
 * boxes. Creating, touching or moving a proxy puts its id in the move buffer. UpdatePairs then
 * queries the tree with each buffered box, QueryCallback fills the pair buffer from the hits, and
 * the pairs go to the caller's callback. Both buffers are rented arrays in which the count fields,
 * not the vector sizes, mark the used part.
 */
#include "physics/collision/broad_phase.h"

#include "physics/collision/collision_utils.h"
#include "platform/base/array_pool.h"

namespace Ostrel::Physics2D::Collision {

using Corvane::Platform::ArrayPool;

BroadPhase::BroadPhase() {
    _moveCapacity = 128;
    _moveBuffer = ArrayPool<int32_t>::Shared().Rent(_moveCapacity);
    _pairCapacity = 128;
    _pairBuffer = ArrayPool<Pair>::Shared().Rent(_pairCapacity);
}

BroadPhase::~BroadPhase() { Dispose(); }

void BroadPhase::Dispose() {
    if (!_moveBuffer.empty()) ArrayPool<int32_t>::Shared().Return(std::move(_moveBuffer), true);
    if (!_pairBuffer.empty()) ArrayPool<Pair>::Shared().Return(std::move(_pairBuffer), true);
    // A moved-from vector has no guaranteed contents. Clearing it makes the empty checks above
    // hold when the destructor calls Dispose after an explicit call, so no buffer is returned
    // twice.
    _moveBuffer.clear();
    _pairBuffer.clear();
    _moveCapacity = _pairCapacity = _moveCount = _pairCount = 0;
    _tree.Dispose();
}

int32_t BroadPhase::CreateProxy(const AABB& aabb, void* userData) {
    const int32_t proxyId = _tree.CreateProxy(aabb, userData);
    ++_proxyCount;
    BufferMove(proxyId);
    return proxyId;
}

void BroadPhase::DestroyProxy(int32_t proxyId) {
    _tree.CheckProxy(proxyId);  // refuse before touching the buffers or the count
    // Must come before the tree drops the proxy, or UpdatePairs would later ask the tree for the
    // box of a destroyed id.
    UnBufferMove(proxyId);
    --_proxyCount;
    _tree.DestroyProxy(proxyId);
}

void BroadPhase::MoveProxy(int32_t proxyId, const AABB& aabb, FixedVector2 displacement) {
    // When the tree reports false, nothing is buffered and the next UpdatePairs does not query for
    // this proxy.
    if (_tree.MoveProxy(proxyId, aabb, displacement)) BufferMove(proxyId);
}

void BroadPhase::TouchProxy(int32_t proxyId) {
    _tree.CheckProxy(proxyId);
    BufferMove(proxyId);
}

// Compares the tree's fat boxes, so true means a possible contact, not that the tight boxes meet.
bool BroadPhase::TestOverlap(int32_t proxyIdA, int32_t proxyIdB) const {
    return CollisionUtils::TestOverlap(_tree.GetFatAABB(proxyIdA), _tree.GetFatAABB(proxyIdB));
}

void BroadPhase::BufferMove(int32_t proxyId) {
    // Doubles the capacity, 128 to 256, before the write below would pass the end. The old array
    // goes back to the pool only after its ids are copied.
    if (_moveCount == _moveCapacity) {
        std::vector<int32_t> old = std::move(_moveBuffer);
        _moveCapacity *= 2;
        _moveBuffer = ArrayPool<int32_t>::Shared().Rent(_moveCapacity);
        for (int32_t i = 0; i < _moveCount; ++i) _moveBuffer[static_cast<size_t>(i)] = old[static_cast<size_t>(i)];
        ArrayPool<int32_t>::Shared().Return(std::move(old), true);
    }
    _moveBuffer[static_cast<size_t>(_moveCount)] = proxyId;
    ++_moveCount;
}

// Overwrites instead of removing, so the other entries and _moveCount stay put and UpdatePairs
// skips the gaps. The scan runs to the end because an id can be buffered more than once.
void BroadPhase::UnBufferMove(int32_t proxyId) {
    for (int32_t i = 0; i < _moveCount; ++i) {
        if (_moveBuffer[static_cast<size_t>(i)] == proxyId) _moveBuffer[static_cast<size_t>(i)] = NullProxy;
    }
}

// With 3 and 7 both marked as moved, the query for 3 skips 7 and the query for 7 records 3, so the
// pair is not added from both sides.
bool BroadPhase::QueryCallback(int proxyId) {
    // A proxy cannot form a pair with itself.
    if (proxyId == _queryProxyId) return true;
    // Both moved: the pair is found from the side with the larger id.
    if (_tree.WasMoved(proxyId) && proxyId > _queryProxyId) return true;

    if (_pairCount == _pairCapacity) {
        std::vector<Pair> old = std::move(_pairBuffer);
        // Grows by half, 128 to 192 to 288.
        _pairCapacity = _pairCapacity + _pairCapacity / 2;
        _pairBuffer = ArrayPool<Pair>::Shared().Rent(_pairCapacity);
        for (int32_t i = 0; i < _pairCount; ++i) _pairBuffer[static_cast<size_t>(i)] = old[static_cast<size_t>(i)];
        ArrayPool<Pair>::Shared().Return(std::move(old), true);
    }
    Pair& pair = _pairBuffer[static_cast<size_t>(_pairCount)];
    // The smaller id goes first, so a pair looks the same whichever proxy was queried.
    pair.ProxyIdA = proxyId < _queryProxyId ? proxyId : _queryProxyId;
    pair.ProxyIdB = proxyId < _queryProxyId ? _queryProxyId : proxyId;
    ++_pairCount;
    return true;
}

void BroadPhase::UpdatePairs(Dynamics::Internal::IAddPairCallback& callback) {
    _pairCount = 0;
    for (int32_t i = 0; i < _moveCount; ++i) {
        // QueryCallback receives only the id that was hit and reads the other half of the pair
        // from this field, so it must be set before the query.
        _queryProxyId = _moveBuffer[static_cast<size_t>(i)];
        if (_queryProxyId == NullProxy) continue;
        // Query with a copy: the tree's node array must not be referenced across the query.
        const AABB fatAABB = _tree.GetFatAABB(_queryProxyId);
        _tree.Query(*this, fatAABB);
    }
    // Reporting waits until all queries are done, so the callback does not run in the middle of a
    // tree query.
    for (int32_t i = 0; i < _pairCount; ++i) {
        const Pair pair = _pairBuffer[static_cast<size_t>(i)];
        callback.AddPairCallback(_tree.GetUserData(pair.ProxyIdA), _tree.GetUserData(pair.ProxyIdB));
    }
    // Moved flags are cleared only now because QueryCallback relies on them during every query;
    // clearing each one early would let the same pair in from its other side.
    for (int32_t i = 0; i < _moveCount; ++i) {
        const int32_t proxyId = _moveBuffer[static_cast<size_t>(i)];
        if (proxyId == NullProxy) continue;
        _tree.ClearMoved(proxyId);
    }
    _moveCount = 0;
}

}  // namespace Ostrel::Physics2D::Collision
