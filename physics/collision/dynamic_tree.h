// DynamicTree: a bounding-volume tree of "fat" boxes (each leaf's box is its
// proxy's box widened by Settings::AABBExtension and stretched along its
// motion), used by the broad phase and by world queries and ray casts.
//
//   DynamicTree tree;
//   int id = tree.CreateProxy(box, fixtureProxy);        // userData is not owned
//   tree.MoveProxy(id, newBox, displacement);
//   tree.Query(callback, queryBox);                      // callback.QueryCallback(id)
//
// One world, one thread. Queries and ray casts may be nested (a callback may
// start another query on the same tree); a callback must not change the tree.
// Errors: an id outside the node array raises IndexOutOfRangeException;
// destroying or moving an id that is not a live proxy raises ArgumentException.
#pragma once

#include <cstdint>
#include <vector>

#include "physics/collision/aabb.h"
#include "physics/collision/ray_cast.h"

namespace Ostrel::Physics2D::Dynamics::Internal {

class ITreeQueryCallback {
public:
    virtual ~ITreeQueryCallback() = default;
    // Return false to stop the query.
    virtual bool QueryCallback(int proxyId) = 0;
};

class ITreeRayCastCallback {
public:
    virtual ~ITreeRayCastCallback() = default;
    // 0 stops the cast, a positive value becomes the new maximum fraction,
    // a negative value ignores the proxy.
    virtual Fixed RayCastCallback(const Collision::RayCastInput& input, int proxyId) = 0;
};

class IAddPairCallback {
public:
    virtual ~IAddPairCallback() = default;
    virtual void AddPairCallback(void* proxyUserDataA, void* proxyUserDataB) = 0;
};

}  // namespace Ostrel::Physics2D::Dynamics::Internal

namespace Ostrel::Physics2D::Collision {

struct TreeNode {
    Collision::AABB AABB;
    int32_t Child1 = -1;
    int32_t Child2 = -1;
    int32_t Height = 0;     // 0 for a leaf, -1 for a free node
    void* UserData = nullptr;
    int32_t ParentOrNext = -1;  // parent index; the next free node in a free node
    bool Moved = false;

    int32_t Parent() const { return ParentOrNext; }
    void SetParent(int32_t p) { ParentOrNext = p; }
    int32_t Next() const { return ParentOrNext; }
    void SetNext(int32_t n) { ParentOrNext = n; }
    bool IsLeaf() const { return Child1 == -1; }
    void Reset() { *this = TreeNode(); }
};

class DynamicTree {
public:
    static constexpr int32_t NullNode = -1;

    DynamicTree();
    ~DynamicTree();
    DynamicTree(const DynamicTree&) = delete;
    DynamicTree& operator=(const DynamicTree&) = delete;

    int32_t CreateProxy(const AABB& aabb, void* userData);
    void DestroyProxy(int32_t proxyId);
    // True when the proxy was re-inserted (its fat box changed).
    bool MoveProxy(int32_t proxyId, const AABB& aabb, FixedVector2 displacement);

    void* GetUserData(int32_t proxyId) const { return Node(proxyId).UserData; }
    void GetFatAABB(int32_t proxyId, AABB& fatAABB) const { fatAABB = Node(proxyId).AABB; }
    const AABB& GetFatAABB(int32_t proxyId) const { return Node(proxyId).AABB; }
    bool WasMoved(int32_t proxyId) const { return Node(proxyId).Moved; }
    void ClearMoved(int32_t proxyId) { MutableNode(proxyId).Moved = false; }

    void Query(Dynamics::Internal::ITreeQueryCallback& callback, const AABB& aabb);
    void RayCast(Dynamics::Internal::ITreeRayCastCallback& callback, const RayCastInput& input);

    int32_t GetHeight() const;
    int32_t GetMaxBalance() const;
    Fixed GetAreaRatio() const;
    void RebuildBottomUp();
    void ShiftOrigin(FixedVector2 newOrigin);
    void Validate() const {}
    void Dispose();

    // Throws unless proxyId names a live leaf.
    void CheckProxy(int32_t proxyId) const;

    int32_t NodeCapacity() const { return _nodeCapacity; }
    int32_t NodeCount() const { return _nodeCount; }
    int32_t Root() const { return _root; }
    const TreeNode& NodeAt(int32_t index) const { return Node(index); }

private:
    const TreeNode& Node(int32_t id) const;
    TreeNode& MutableNode(int32_t id);
    int32_t AllocateNode();
    void FreeNode(int32_t nodeId);
    void InsertLeaf(int32_t leaf);
    void RemoveLeaf(int32_t leaf);
    int32_t Balance(int32_t iA);

    int32_t _freeList = NullNode;
    int32_t _nodeCapacity = 0;
    int32_t _nodeCount = 0;
    int32_t _root = NullNode;
    std::vector<TreeNode> _treeNodes;
    std::vector<int32_t> _queryStack;
    std::vector<int32_t> _rayCastStack;
};

}  // namespace Ostrel::Physics2D::Collision
