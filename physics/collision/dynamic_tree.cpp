/*
 * Keeps axis-aligned boxes in a balanced binary tree so that box queries and ray casts can skip
 * whole groups of proxies. Proxies are leaves holding enlarged boxes, and each inner node has two
 * children and a box covering both. All nodes live in one pooled array and refer to each other by
 * index, with unused slots chained in a free list. Creating, moving and destroying proxies goes
 * through InsertLeaf and RemoveLeaf, which repair boxes and heights up to the root and call
 * Balance on the way. Traversals share one stack per kind, so they may nest, but callbacks must
 * leave the tree's structure alone.
 */
#include "physics/collision/dynamic_tree.h"

#include "physics/collision/collision_utils.h"
#include "platform/base/array_pool.h"
#include "platform/base/errors.h"

namespace Ostrel::Physics2D::Collision {

using Corvane::Platform::ArrayPool;

using Common::MathUtils;

namespace {
constexpr int32_t kInitialCapacity = 2048;
// Only a starting size; the vectors can grow. Shrinking them in StackGuard keeps their capacity,
// so later traversals reuse it.
constexpr size_t kStackCapacity = 256;

// Restores a shared traversal stack to its height at entry, also when a
// callback throws, so an enclosing traversal keeps its pending nodes.
struct StackGuard {
    std::vector<int32_t>& stack;
    size_t base;
    ~StackGuard() { stack.resize(base); }
};
}  // namespace

// Chains all slots into the free list, 0 to 1, 1 to 2 and so on. A height of -1 marks a slot as
// free, which the full-array scans depend on.
DynamicTree::DynamicTree() {
    _nodeCapacity = kInitialCapacity;
    _treeNodes = ArrayPool<TreeNode>::Shared().Rent(_nodeCapacity);
    for (int32_t i = 0; i < _nodeCapacity - 1; ++i) {
        _treeNodes[static_cast<size_t>(i)].SetNext(i + 1);
        _treeNodes[static_cast<size_t>(i)].Height = -1;
    }
    _treeNodes[static_cast<size_t>(_nodeCapacity - 1)].SetNext(NullNode);
    _treeNodes[static_cast<size_t>(_nodeCapacity - 1)].Height = -1;
    _freeList = 0;
    _queryStack.reserve(kStackCapacity);
    _rayCastStack.reserve(kStackCapacity);
}

DynamicTree::~DynamicTree() { Dispose(); }

void DynamicTree::Dispose() {
    // The emptiness test keeps the array from being returned twice when Dispose is called by hand
    // and then again by the destructor.
    if (!_treeNodes.empty()) ArrayPool<TreeNode>::Shared().Return(std::move(_treeNodes), true);
    // Puts the moved-from vector into a definite empty state, which the test above needs on a
    // second call.
    _treeNodes.clear();
    _nodeCapacity = 0;
    _nodeCount = 0;
    _freeList = NullNode;
    _root = NullNode;
}

const TreeNode& DynamicTree::Node(int32_t id) const {
    if (id < 0 || id >= _nodeCapacity) throw Corvane::Platform::IndexOutOfRangeException();
    return _treeNodes[static_cast<size_t>(id)];
}

TreeNode& DynamicTree::MutableNode(int32_t id) {
    if (id < 0 || id >= _nodeCapacity) throw Corvane::Platform::IndexOutOfRangeException();
    return _treeNodes[static_cast<size_t>(id)];
}

// Free slots have height -1 and inner nodes at least 1, so height 0 identifies a leaf in use. The
// range check comes from Node().
void DynamicTree::CheckProxy(int32_t proxyId) const {
    const TreeNode& node = Node(proxyId);
    if (node.Height != 0 || !node.IsLeaf()) {
        throw Corvane::Platform::ArgumentException("The proxy is not in use.", "proxyId");
    }
}

// Hands out the head of the free list. References to nodes must be taken after this call, because
// growing replaces the array; indices stay valid.
int32_t DynamicTree::AllocateNode() {
    if (_freeList == NullNode) {
        // Grow: rent a twice larger array, copy the used nodes, chain the rest.
        std::vector<TreeNode> old = std::move(_treeNodes);
        _nodeCapacity *= 2;
        _treeNodes = ArrayPool<TreeNode>::Shared().Rent(_nodeCapacity);
        // An empty free list means every slot is in use, so _nodeCount equals the old capacity and
        // this copies all nodes to the same indices.
        for (int32_t i = 0; i < _nodeCount; ++i) _treeNodes[static_cast<size_t>(i)] = old[static_cast<size_t>(i)];
        ArrayPool<TreeNode>::Shared().Return(std::move(old), true);
        for (int32_t i = _nodeCount; i < _nodeCapacity - 1; ++i) {
            _treeNodes[static_cast<size_t>(i)].Reset();
            _treeNodes[static_cast<size_t>(i)].SetNext(i + 1);
            _treeNodes[static_cast<size_t>(i)].Height = -1;
        }
        _treeNodes[static_cast<size_t>(_nodeCapacity - 1)].Reset();
        _treeNodes[static_cast<size_t>(_nodeCapacity - 1)].SetNext(NullNode);
        _treeNodes[static_cast<size_t>(_nodeCapacity - 1)].Height = -1;
        // The first new slot heads the list. Growing from 2048 to 4096 chains slots 2048 to 4095.
        _freeList = _nodeCount;
    }
    const int32_t nodeId = _freeList;
    TreeNode& node = _treeNodes[static_cast<size_t>(nodeId)];
    _freeList = node.Next();
    node.SetParent(NullNode);
    node.Child1 = NullNode;
    node.Child2 = NullNode;
    node.Height = 0;
    node.UserData = nullptr;
    node.Moved = false;
    ++_nodeCount;
    return nodeId;
}

// Pushes the slot on the front of the list, so it is the next one to be handed out. Links to it
// must already have been removed or be rebuilt afterwards.
void DynamicTree::FreeNode(int32_t nodeId) {
    TreeNode& node = _treeNodes[static_cast<size_t>(nodeId)];
    node.Reset();
    node.SetNext(_freeList);
    node.Height = -1;
    _freeList = nodeId;
    --_nodeCount;
}

// Stores the box with a margin on each side, so small movements need no change to the tree. The
// returned id is the slot index and stays the same until the proxy is destroyed.
int32_t DynamicTree::CreateProxy(const AABB& aabb, void* userData) {
    const int32_t proxyId = AllocateNode();
    const FixedVector2 r(Settings::AABBExtension, Settings::AABBExtension);
    TreeNode& node = _treeNodes[static_cast<size_t>(proxyId)];
    node.AABB.LowerBound = aabb.LowerBound - r;
    node.AABB.UpperBound = aabb.UpperBound + r;
    node.UserData = userData;
    node.Height = 0;
    node.Moved = true;
    // The reference above must not be used after this call, since inserting may allocate a parent
    // and replace the array.
    InsertLeaf(proxyId);
    return proxyId;
}

void DynamicTree::DestroyProxy(int32_t proxyId) {
    CheckProxy(proxyId);
    // Unlinking comes first because it reads the leaf's parent, which freeing the slot would wipe.
    RemoveLeaf(proxyId);
    FreeNode(proxyId);
}

// Returns false when the stored box still serves and nothing was changed, true when the leaf was
// reinserted. The proxy id is the same in both cases.
bool DynamicTree::MoveProxy(int32_t proxyId, const AABB& aabb, FixedVector2 displacement) {
    CheckProxy(proxyId);
    const FixedVector2 r(Settings::AABBExtension, Settings::AABBExtension);
    AABB fatAABB(aabb.LowerBound - r, aabb.UpperBound + r);

    // Stretch the box along the predicted motion.
    const FixedVector2 d = Settings::AABBMultiplier * displacement;
    if (d.x < Fixed(0)) {
        fatAABB.LowerBound.x += d.x;
    } else {
        fatAABB.UpperBound.x += d.x;
    }
    if (d.y < Fixed(0)) {
        fatAABB.LowerBound.y += d.y;
    } else {
        fatAABB.UpperBound.y += d.y;
    }

    const AABB treeAABB = _treeNodes[static_cast<size_t>(proxyId)].AABB;
    if (treeAABB.Contains(aabb)) {
        // Still inside; keep it unless the fat box has grown far too large.
        const FixedVector2 r4 = Fixed(4) * r;
        // Tests whether the stored box is oversized, for instance after a fast move that has since
        // slowed. In the same example it may reach from -0.5 to 5.5 before it is replaced by a
        // tighter one.
        const AABB hugeAABB(fatAABB.LowerBound - r4, fatAABB.UpperBound + r4);
        if (hugeAABB.Contains(treeAABB)) return false;
    }

    // Removal frees the old parent slot and insertion takes one back, so this pair does not grow
    // the array. The new box has to be in place before InsertLeaf, which chooses the position from
    // it.
    RemoveLeaf(proxyId);
    _treeNodes[static_cast<size_t>(proxyId)].AABB = fatAABB;
    InsertLeaf(proxyId);
    _treeNodes[static_cast<size_t>(proxyId)].Moved = true;
    return true;
}

void DynamicTree::InsertLeaf(int32_t leaf) {
    // Looks the node up by index each time, so no reference is held across AllocateNode. The
    // leaf's box is copied by value below for the same reason.
    auto N = [this](int32_t i) -> TreeNode& { return _treeNodes[static_cast<size_t>(i)]; };
    if (_root == NullNode) {
        _root = leaf;
        N(_root).SetParent(NullNode);
        return;
    }

    // Find the best sibling by the perimeter cost.
    const AABB leafAABB = N(leaf).AABB;
    int32_t index = _root;
    while (!N(index).IsLeaf()) {
        const int32_t child1 = N(index).Child1;
        const int32_t child2 = N(index).Child2;
        const Fixed area = N(index).AABB.GetPerimeter();
        AABB combinedAABB;
        combinedAABB.Combine(N(index).AABB, leafAABB);
        const Fixed combinedArea = combinedAABB.GetPerimeter();

        // Cost of a new parent for this node and the leaf, and of pushing the leaf further down.
        const Fixed cost = Fixed(2) * combinedArea;
        // Descending enlarges this node's box whichever child is chosen, so both children carry
        // this extra cost.
        const Fixed inheritanceCost = Fixed(2) * (combinedArea - area);

        // A leaf child would need a new parent, costing the full joined perimeter; an inner child
        // only costs its growth. With area 10 and combined 12, stopping costs 24; an inner child
        // growing from 6 to 7 costs 1 + 4 = 5, so the search goes on there.
        auto descendCost = [&](int32_t child) {
            AABB aabb;
            aabb.Combine(leafAABB, N(child).AABB);
            if (N(child).IsLeaf()) return aabb.GetPerimeter() + inheritanceCost;
            const Fixed oldArea = N(child).AABB.GetPerimeter();
            const Fixed newArea = aabb.GetPerimeter();
            return (newArea - oldArea) + inheritanceCost;
        };
        const Fixed cost1 = descendCost(child1);
        const Fixed cost2 = descendCost(child2);

        // Stops only when pairing here is strictly cheaper than both children. On equal child
        // costs the second child is taken.
        if (cost < cost1 && cost < cost2) break;
        index = cost1 < cost2 ? child1 : child2;
    }
    const int32_t sibling = index;

    const int32_t oldParent = N(sibling).Parent();
    const int32_t newParent = AllocateNode();  // may move the node array
    N(newParent).SetParent(oldParent);
    N(newParent).UserData = nullptr;
    N(newParent).AABB.Combine(leafAABB, N(sibling).AABB);
    // The sibling may be a whole subtree, and the new leaf has height 0, so the sibling alone
    // decides the height.
    N(newParent).Height = N(sibling).Height + 1;

    if (oldParent != NullNode) {
        // The new parent takes over the exact child slot that the sibling held; with no old parent
        // the sibling was the root.
        if (N(oldParent).Child1 == sibling) {
            N(oldParent).Child1 = newParent;
        } else {
            N(oldParent).Child2 = newParent;
        }
    } else {
        _root = newParent;
    }
    N(newParent).Child1 = sibling;
    N(newParent).Child2 = leaf;
    N(sibling).SetParent(newParent);
    N(leaf).SetParent(newParent);

    // Walk back up, re-balancing and refitting.
    index = N(leaf).Parent();
    while (index != NullNode) {
        // Balance may put another node on top of this subtree, so the walk continues from the node
        // it returns. Box and height are then recomputed from the children, up to and including
        // the root.
        index = Balance(index);
        const int32_t child1 = N(index).Child1;
        const int32_t child2 = N(index).Child2;
        N(index).Height = 1 + (N(child1).Height > N(child2).Height ? N(child1).Height : N(child2).Height);
        N(index).AABB.Combine(N(child1).AABB, N(child2).AABB);
        index = N(index).Parent();
    }
}

// Detaches a leaf without freeing its slot, so MoveProxy can insert it again; DestroyProxy frees
// it afterwards.
void DynamicTree::RemoveLeaf(int32_t leaf) {
    auto N = [this](int32_t i) -> TreeNode& { return _treeNodes[static_cast<size_t>(i)]; };
    if (leaf == _root) {
        _root = NullNode;
        return;
    }
    const int32_t parent = N(leaf).Parent();
    const int32_t grandParent = N(parent).Parent();
    // Inner nodes have exactly two children, so once the leaf goes its parent has no purpose and
    // the sibling moves up into its place.
    const int32_t sibling = N(parent).Child1 == leaf ? N(parent).Child2 : N(parent).Child1;

    if (grandParent != NullNode) {
        // Destroy the parent and connect the sibling to the grandparent.
        if (N(grandParent).Child1 == parent) {
            N(grandParent).Child1 = sibling;
        } else {
            N(grandParent).Child2 = sibling;
        }
        N(sibling).SetParent(grandParent);
        FreeNode(parent);

        int32_t index = grandParent;
        // Every ancestor has lost the leaf's area and perhaps some height, so all of them are
        // refitted, with balancing first as in InsertLeaf.
        while (index != NullNode) {
            index = Balance(index);
            const int32_t child1 = N(index).Child1;
            const int32_t child2 = N(index).Child2;
            N(index).AABB.Combine(N(child1).AABB, N(child2).AABB);
            N(index).Height = 1 + (N(child1).Height > N(child2).Height ? N(child1).Height : N(child2).Height);
            index = N(index).Parent();
        }
    } else {
        // The parent was the root. The sibling's subtree is unchanged, so no refitting is needed.
        _root = sibling;
        N(sibling).SetParent(NullNode);
        FreeNode(parent);
    }
}

// Performs at most one rotation at iA and returns the index of the node now on top of the subtree.
// Callers must go on from that index, as iA may have moved one level down.
int32_t DynamicTree::Balance(int32_t iA) {
    auto N = [this](int32_t i) -> TreeNode& { return _treeNodes[static_cast<size_t>(i)]; };
    auto maxH = [](int32_t a, int32_t b) { return a > b ? a : b; };
    // A node of height 1 has two leaves and cannot be out of balance.
    if (N(iA).IsLeaf() || N(iA).Height < 2) return iA;

    const int32_t iB = N(iA).Child1;
    const int32_t iC = N(iA).Child2;
    const int32_t balance = N(iC).Height - N(iB).Height;

    // Rotate C up.
    if (balance > 1) {
        const int32_t iF = N(iC).Child1;
        const int32_t iG = N(iC).Child2;
        // A becomes C's first child and C takes A's place under the old parent. C's second child
        // slot is filled below, once the grandchildren have been compared.
        N(iC).Child1 = iA;
        N(iC).SetParent(N(iA).Parent());
        N(iA).SetParent(iC);
        if (N(iC).Parent() != NullNode) {
            if (N(N(iC).Parent()).Child1 == iA) {
                N(N(iC).Parent()).Child1 = iC;
            } else {
                N(N(iC).Parent()).Child2 = iC;
            }
        } else {
            _root = iC;
        }
        // The taller grandchild stays under C and the shorter one moves to A. With B at height 0,
        // F at 1 and G at 0, A drops from 3 to 1 and C stays at 2, so the subtree loses one level.
        if (N(iF).Height > N(iG).Height) {
            N(iC).Child2 = iF;
            N(iA).Child2 = iG;
            N(iG).SetParent(iA);
            // A is now below C, so its box and height are recomputed first; C's values are built
            // from them.
            N(iA).AABB.Combine(N(iB).AABB, N(iG).AABB);
            N(iC).AABB.Combine(N(iA).AABB, N(iF).AABB);
            N(iA).Height = 1 + maxH(N(iB).Height, N(iG).Height);
            N(iC).Height = 1 + maxH(N(iA).Height, N(iF).Height);
        } else {
            N(iC).Child2 = iG;
            N(iA).Child2 = iF;
            N(iF).SetParent(iA);
            N(iA).AABB.Combine(N(iB).AABB, N(iF).AABB);
            N(iC).AABB.Combine(N(iA).AABB, N(iG).AABB);
            N(iA).Height = 1 + maxH(N(iB).Height, N(iF).Height);
            N(iC).Height = 1 + maxH(N(iA).Height, N(iG).Height);
        }
        return iC;
    }

    // Rotate B up.
    if (balance < -1) {
        // Mirror of the case above: B rises, its taller child stays with it, and the shorter one
        // fills A's first child slot, which B has left.
        const int32_t iD = N(iB).Child1;
        const int32_t iE = N(iB).Child2;
        N(iB).Child1 = iA;
        N(iB).SetParent(N(iA).Parent());
        N(iA).SetParent(iB);
        if (N(iB).Parent() != NullNode) {
            if (N(N(iB).Parent()).Child1 == iA) {
                N(N(iB).Parent()).Child1 = iB;
            } else {
                N(N(iB).Parent()).Child2 = iB;
            }
        } else {
            _root = iB;
        }
        if (N(iD).Height > N(iE).Height) {
            N(iB).Child2 = iD;
            N(iA).Child1 = iE;
            N(iE).SetParent(iA);
            N(iA).AABB.Combine(N(iC).AABB, N(iE).AABB);
            N(iB).AABB.Combine(N(iA).AABB, N(iD).AABB);
            N(iA).Height = 1 + maxH(N(iC).Height, N(iE).Height);
            N(iB).Height = 1 + maxH(N(iA).Height, N(iD).Height);
        } else {
            N(iB).Child2 = iE;
            N(iA).Child1 = iD;
            N(iD).SetParent(iA);
            N(iA).AABB.Combine(N(iC).AABB, N(iD).AABB);
            N(iB).AABB.Combine(N(iA).AABB, N(iE).AABB);
            N(iA).Height = 1 + maxH(N(iC).Height, N(iD).Height);
            N(iB).Height = 1 + maxH(N(iA).Height, N(iE).Height);
        }
        return iB;
    }
    return iA;
}

// Visits the nodes overlapping aabb depth first and reports leaves by id. Leaf boxes include the
// margin, so a reported proxy is a candidate and may still miss the exact box.
void DynamicTree::Query(Dynamics::Internal::ITreeQueryCallback& callback, const AABB& aabb) {
    StackGuard guard{_queryStack, _queryStack.size()};
    _queryStack.push_back(_root);
    // Stopping at the base height instead of at an empty stack lets a callback start another query
    // on this tree without consuming the outer query's entries.
    while (_queryStack.size() > guard.base) {
        const int32_t nodeId = _queryStack.back();
        _queryStack.pop_back();
        // An empty tree pushes NullNode as its root and ends here.
        if (nodeId == NullNode) continue;
        const TreeNode& node = _treeNodes[static_cast<size_t>(nodeId)];
        if (!CollisionUtils::TestOverlap(node.AABB, aabb)) continue;
        if (node.IsLeaf()) {
            // A false result ends the whole query; the guard drops the nodes still pending.
            if (!callback.QueryCallback(nodeId)) return;
        } else {
            const int32_t child1 = node.Child1, child2 = node.Child2;
            _queryStack.push_back(child1);
            _queryStack.push_back(child2);
        }
    }
}

// Walks the tree along the segment and shortens it as the callback reports hits, so later nodes
// beyond the nearest accepted hit are skipped.
void DynamicTree::RayCast(Dynamics::Internal::ITreeRayCastCallback& callback, const RayCastInput& input) {
    const FixedVector2 p1 = input.P1;
    const FixedVector2 p2 = input.P2;
    const FixedVector2 r = FixedVector2::Normalize(p2 - p1);

    // v is perpendicular to the segment.
    const FixedVector2 v = MathUtils::Cross(Fixed(1), r);
    const FixedVector2 abs_v = FixedVector2::Abs(v);

    Fixed maxFraction = input.MaxFraction;
    AABB segmentAABB;
    {
        const FixedVector2 t = p1 + maxFraction * (p2 - p1);
        segmentAABB.LowerBound = FixedVector2::Min(p1, t);
        segmentAABB.UpperBound = FixedVector2::Max(p1, t);
    }

    StackGuard guard{_rayCastStack, _rayCastStack.size()};
    _rayCastStack.push_back(_root);
    while (_rayCastStack.size() > guard.base) {
        const int32_t nodeId = _rayCastStack.back();
        _rayCastStack.pop_back();
        if (nodeId == NullNode) continue;
        const TreeNode& node = _treeNodes[static_cast<size_t>(nodeId)];
        if (!CollisionUtils::TestOverlap(node.AABB, segmentAABB)) continue;

        // Separating axis for the segment: |dot(v, p1 - c)| > dot(|v|, h)
        const FixedVector2 c = node.AABB.GetCenter();
        const FixedVector2 h = node.AABB.GetExtents();
        // Rejects boxes that overlap the segment's bounding box but lie to one side of the line.
        // For a segment from (0,0) to (4,4) and a box centred at (3,1) with half size 0.5, this is
        // about 1.414 - 0.707 = 0.707, so the box is skipped.
        const Fixed separation = Abs(FixedVector2::Dot(v, p1 - c)) - FixedVector2::Dot(abs_v, h);
        if (separation > Fixed(0)) continue;

        if (node.IsLeaf()) {
            const RayCastInput subInput{input.P1, input.P2, maxFraction};
            const Fixed value = callback.RayCastCallback(subInput, nodeId);
            if (value == Fixed(0)) return;  // the client ended the cast
            // A positive value becomes the new limit: for a segment from (0,0) to (10,0), 0.25
            // shrinks its box to x 0 to 2.5. A negative value leaves the limit as it is, so the
            // proxy is ignored.
            if (value > Fixed(0)) {
                maxFraction = value;
                const FixedVector2 t = p1 + maxFraction * (p2 - p1);
                segmentAABB.LowerBound = FixedVector2::Min(p1, t);
                segmentAABB.UpperBound = FixedVector2::Max(p1, t);
            }
        } else {
            const int32_t child1 = node.Child1, child2 = node.Child2;
            _rayCastStack.push_back(child1);
            _rayCastStack.push_back(child2);
        }
    }
}

// Counts levels of edges, so a single leaf gives 0, the same as an empty tree.
int32_t DynamicTree::GetHeight() const {
    if (_root == NullNode) return 0;
    return _treeNodes[static_cast<size_t>(_root)].Height;
}

int32_t DynamicTree::GetMaxBalance() const {
    int32_t maxBalance = 0;
    for (int32_t i = 0; i < _nodeCapacity; ++i) {
        const TreeNode& node = _treeNodes[static_cast<size_t>(i)];
        // Skips free slots, leaves and parents of two leaves. What remains has two valid children,
        // so the lookups below need no check.
        if (node.Height <= 1) continue;
        int32_t balance = _treeNodes[static_cast<size_t>(node.Child2)].Height -
                          _treeNodes[static_cast<size_t>(node.Child1)].Height;
        if (balance < 0) balance = -balance;
        if (balance > maxBalance) maxBalance = balance;
    }
    return maxBalance;
}

// Adds up the perimeters of all nodes, the root included, relative to the root. A root of 10 over
// leaves of 6 and 8 gives 2.4, and a lone leaf gives 1.
Fixed DynamicTree::GetAreaRatio() const {
    if (_root == NullNode) return Fixed(0);
    const Fixed rootArea = _treeNodes[static_cast<size_t>(_root)].AABB.GetPerimeter();
    Fixed totalArea(0);
    for (int32_t i = 0; i < _nodeCapacity; ++i) {
        const TreeNode& node = _treeNodes[static_cast<size_t>(i)];
        if (node.Height < 0) continue;
        totalArea += node.AABB.GetPerimeter();
    }
    return totalArea / rootArea;
}

// Discards all inner nodes and builds new ones by joining the cheapest pair again and again. Each
// pass compares all remaining pairs, so the work grows with the cube of the leaf count. Leaves
// keep their slots, so proxy ids stay valid.
void DynamicTree::RebuildBottomUp() {
    // Sized before the loop, because FreeNode lowers _nodeCount as inner nodes are released.
    std::vector<int32_t> nodes(static_cast<size_t>(_nodeCount));
    int32_t count = 0;
    for (int32_t i = 0; i < _nodeCapacity; ++i) {
        TreeNode& node = _treeNodes[static_cast<size_t>(i)];
        if (node.Height < 0) continue;  // free
        if (node.IsLeaf()) {
            node.SetParent(NullNode);
            nodes[static_cast<size_t>(count++)] = i;
        } else {
            FreeNode(i);
        }
    }
    while (count > 1) {
        Fixed minCost = Settings::MaxFloat;
        int32_t iMin = -1, jMin = -1;
        for (int32_t i = 0; i < count; ++i) {
            const AABB aabbi = _treeNodes[static_cast<size_t>(nodes[static_cast<size_t>(i)])].AABB;
            for (int32_t j = i + 1; j < count; ++j) {
                const AABB& aabbj = _treeNodes[static_cast<size_t>(nodes[static_cast<size_t>(j)])].AABB;
                AABB b;
                b.Combine(aabbi, aabbj);
                const Fixed cost = b.GetPerimeter();
                if (cost < minCost) {
                    iMin = i;
                    jMin = j;
                    minCost = cost;
                }
            }
        }
        if (iMin < 0) {  // every cost saturated: join the first two
            iMin = 0;
            jMin = 1;
        }
        const int32_t index1 = nodes[static_cast<size_t>(iMin)];
        const int32_t index2 = nodes[static_cast<size_t>(jMin)];
        // A tree of n leaves had n - 1 inner nodes, all freed above, and exactly that many are
        // allocated here, so the slots are already available.
        const int32_t parentIndex = AllocateNode();
        TreeNode& parent = _treeNodes[static_cast<size_t>(parentIndex)];
        TreeNode& child1 = _treeNodes[static_cast<size_t>(index1)];
        TreeNode& child2 = _treeNodes[static_cast<size_t>(index2)];
        parent.Child1 = index1;
        parent.Child2 = index2;
        parent.Height = 1 + (child1.Height > child2.Height ? child1.Height : child2.Height);
        parent.AABB.Combine(child1.AABB, child2.AABB);
        parent.SetParent(NullNode);
        child1.SetParent(parentIndex);
        child2.SetParent(parentIndex);
        // Removes entry jMin by moving the last entry into it. As iMin is less than jMin, it is
        // never the last entry, so the new parent stored there survives the shrinking count.
        nodes[static_cast<size_t>(jMin)] = nodes[static_cast<size_t>(count - 1)];
        nodes[static_cast<size_t>(iMin)] = parentIndex;
        --count;
    }
    _root = count == 0 ? NullNode : nodes[0];
}

// Moves every box by the same offset, which changes neither sizes nor overlaps between nodes, so
// the structure and heights stay valid. With newOrigin (10,0), a bound at x 12 becomes 2. Free
// slots are shifted as well, but their boxes are overwritten before use.
void DynamicTree::ShiftOrigin(FixedVector2 newOrigin) {
    for (int32_t i = 0; i < _nodeCapacity; ++i) {
        TreeNode& node = _treeNodes[static_cast<size_t>(i)];
        node.AABB.LowerBound -= newOrigin;
        node.AABB.UpperBound -= newOrigin;
    }
}

}  // namespace Ostrel::Physics2D::Collision
