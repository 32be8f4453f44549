// BroadPhase: buffers moved proxies and turns tree queries into the list of
// proxy pairs whose fat boxes overlap, reported in a fixed order (move-buffer
// order, then tree traversal order) so that peers agree.
//
//   BroadPhase bp;
//   int a = bp.CreateProxy(boxA, fixtureProxyA);
//   bp.MoveProxy(a, newBox, displacement);
//   bp.UpdatePairs(contactManager);   // AddPairCallback(userDataA, userDataB) per new pair
//
// One world, one thread. Invalid proxy ids raise IndexOutOfRangeException, ids
// that are not live proxies ArgumentException (before anything is changed).
#pragma once

#include <vector>

#include "physics/collision/dynamic_tree.h"

namespace Ostrel::Physics2D::Collision {

struct Pair {
    int32_t ProxyIdA = 0;  // always < ProxyIdB
    int32_t ProxyIdB = 0;
    friend bool operator==(const Pair&, const Pair&) = default;
};

class BroadPhase : public Dynamics::Internal::ITreeQueryCallback {
public:
    static constexpr int32_t NullProxy = -1;

    BroadPhase();
    ~BroadPhase() override;
    BroadPhase(const BroadPhase&) = delete;
    BroadPhase& operator=(const BroadPhase&) = delete;

    int32_t CreateProxy(const AABB& aabb, void* userData);
    void DestroyProxy(int32_t proxyId);
    void MoveProxy(int32_t proxyId, const AABB& aabb, FixedVector2 displacement);
    void TouchProxy(int32_t proxyId);

    void GetFatAABB(int32_t proxyId, AABB& aabb) const { _tree.GetFatAABB(proxyId, aabb); }
    void* GetUserData(int32_t proxyId) const { return _tree.GetUserData(proxyId); }
    int32_t GetProxyCount() const { return _proxyCount; }
    bool TestOverlap(int32_t proxyIdA, int32_t proxyIdB) const;

    void UpdatePairs(Dynamics::Internal::IAddPairCallback& callback);
    void Query(Dynamics::Internal::ITreeQueryCallback& callback, const AABB& aabb) { _tree.Query(callback, aabb); }
    void RayCast(Dynamics::Internal::ITreeRayCastCallback& callback, const RayCastInput& input) {
        _tree.RayCast(callback, input);
    }

    int32_t GetTreeHeight() const { return _tree.GetHeight(); }
    int32_t GetTreeBalance() const { return _tree.GetMaxBalance(); }
    Fixed GetTreeQuality() const { return _tree.GetAreaRatio(); }
    void ShiftOrigin(FixedVector2 newOrigin) { _tree.ShiftOrigin(newOrigin); }
    void Dispose();

    // Collects pairs during UpdatePairs.
    bool QueryCallback(int proxyId) override;

    const DynamicTree& Tree() const { return _tree; }
    int32_t MoveCount() const { return _moveCount; }
    int32_t PairCapacity() const { return _pairCapacity; }

private:
    void BufferMove(int32_t proxyId);
    void UnBufferMove(int32_t proxyId);

    DynamicTree _tree;
    int32_t _proxyCount = 0;
    std::vector<int32_t> _moveBuffer;
    int32_t _moveCapacity = 0;
    int32_t _moveCount = 0;
    std::vector<Pair> _pairBuffer;
    int32_t _pairCapacity = 0;
    int32_t _pairCount = 0;
    int32_t _queryProxyId = NullProxy;
};

}  // namespace Ostrel::Physics2D::Collision
