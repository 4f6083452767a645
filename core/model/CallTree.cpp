/*
 * Nests a flat list of log entries into a tree of calls and lets that tree grow with the log. A
 * build runs Fill over each list, making nodes in walk order, and Layout then renumbers them so
 * that siblings lie side by side. Append runs the same Fill from the saved FillState, but writes
 * straight into the finished tree, where the new children are found through m_appended and
 * m_rowOf. Nodes refer to entries by position across the tree's lists, and the lookups and text
 * methods turn positions back into entries.
 */
#include "model/CallTree.h"

#include <algorithm>
#include <cstdio>

#include "base/LogDetail.h"

namespace sondar {

// Five 32-bit fields and three single bytes make 23, padded to 24: one more byte still fits,
// another 32-bit field does not.
static_assert(sizeof(CCallNode) <= 24, "a busy thread has millions of nodes");

namespace {

// The two highest values are reserved, so `parent < kDropped` holds for real node indexes only.
constexpr std::uint32_t kNone = CCallNode::kNone;
// A "UBE" root that got no children, left out of the layout.
constexpr std::uint32_t kDropped = kNone - 1;

// Indexes into the shared image strip. The two BelowError icons replace check and warning on a
// call that returned 0 or 1 while a call nested in it returned 2.
constexpr std::uint8_t kIconStop = 0;
constexpr std::uint8_t kIconWarning = 1;
constexpr std::uint8_t kIconCheck = 2;
constexpr std::uint8_t kIconParmsIn = 4;
constexpr std::uint8_t kIconParmsOut = 5;
constexpr std::uint8_t kIconCheckBelowError = 10;
constexpr std::uint8_t kIconWarningBelowError = 11;
constexpr std::uint8_t kIconUbe = 21;

// The icon an entry of this kind brings of its own before the return and
// parameter rules; `carried` for the kinds that have none of their own.
std::uint8_t OwnIcon(EntryKind kind, std::uint8_t carried) {
    switch (kind) {
        case EntryKind::ErrorCode:
        case EntryKind::JasSevere:
        case EntryKind::ErrorLine:
            return kIconStop;
        case EntryKind::UbeLine:
            return kIconUbe;
        case EntryKind::JasMandatory:
        case EntryKind::MarkerMessage:
            return 12;
        case EntryKind::JasWarning:
            return kIconWarning;
        case EntryKind::JasObjectCall:
            return 15;
        case EntryKind::SqlStatement:
            return 3;
        case EntryKind::CacheOperation:
            return 17;
        case EntryKind::ErEventBegin:
        case EntryKind::JasErLine:
            return 6;
        case EntryKind::TimingGap:
            return 22;
        default:
            return carried;
    }
}

// The kinds whose node becomes the parent of what follows. JasErLine shares its icon with
// ErEventBegin but opens no level.
bool OpensLevel(EntryKind k) {
    return k == EntryKind::BsfnCall || k == EntryKind::OnMessage || k == EntryKind::ErEventBegin;
}

}  // namespace

// Walks the lists with the fill rule, making nodes in walk order (parents are
// walk indexes), then lays them out parent by parent. Appending to a built
// tree, it makes the nodes in the tree itself, each new child after its
// parent's others.
class CCallTree::Builder {
public:
    // Without `growth` the nodes go to m_walk and need a Layout; with it they go into the tree at
    // once and Layout must not follow.
    Builder(CCallTree& tree, const CallTreeSource& source, CallTreeGrowth* growth = nullptr)
        : m_tree(tree), m_source(source), m_growth(growth) {}

    // The entries of `entries` from `from` on; `base` is the list's first position.
    void Fill(EntrySpan entries, std::uint32_t base, std::uint32_t from, FillState& state);
    void Layout(FillState* state);

private:
    // The reference holds only until the next Add, which may reallocate the vector.
    CCallNode& At(std::uint32_t node) { return m_growth ? m_tree.m_nodes[node] : m_walk[node]; }
    std::uint32_t Add(std::uint32_t parent, CallNodeKind kind, std::uint32_t entry,
                      std::uint8_t icon) {
        // The child count kept in m_walk only tells Fill whether the "UBE" root stayed empty;
        // Layout computes the final counts anew.
        CCallNode n;
        n.m_parent = parent;
        n.m_kind = kind;
        n.m_entry = entry;
        n.m_icon = icon;
        if (m_growth) return AddToTree(n);
        m_walk.push_back(n);
        if (parent < kDropped) ++m_walk[parent].m_childCount;
        return static_cast<std::uint32_t>(m_walk.size() - 1);
    }
    std::uint32_t AddToTree(CCallNode n);
    // Nodes made in this step are left out, as the view learns of them through `grown`. A node may
    // be noted twice; Append removes the duplicates.
    void Changed(std::uint32_t node) {
        if (m_growth && node < m_firstNew) m_growth->changed.push_back(node);
    }
    // The top level is its own parent, so closing more levels than were opened stays there.
    std::uint32_t Parent(std::uint32_t node) { return node == kNone ? kNone : At(node).m_parent; }
    void Return(const CLogDetail& e, std::uint32_t p, std::uint8_t& icon);

    // m_firstNew is initialised from m_tree, so m_tree has to stay declared before it.
    CCallTree& m_tree;
    CallTreeSource m_source;
    CallTreeGrowth* m_growth;
    std::uint32_t m_firstNew = static_cast<std::uint32_t>(m_tree.m_nodes.size());
    std::vector<CCallNode> m_walk;
};

std::uint32_t CCallTree::Builder::AddToTree(CCallNode n) {
    std::vector<CCallNode>& nodes = m_tree.m_nodes;
    const std::uint32_t id = static_cast<std::uint32_t>(nodes.size());
    const std::uint32_t parent = n.m_parent;
    const std::uint32_t count = parent == kNone ? m_tree.m_rootCount : nodes[parent].m_childCount;
    Appended& list = m_tree.m_appended[parent];
    // Taken at the first appended child only, as later counts include appended ones. A node built
    // with 3 children gets builtCount 3, and its next child is row 3, found at children[0].
    if (list.children.empty()) list.builtCount = count;
    // A parent made before this step shows the new child: it is announced.
    if (parent == kNone || parent < m_firstNew) {
        // One record per parent and step, holding the count before the step's first new child;
        // later children must not overwrite it.
        auto& grown = m_growth->grown;
        const auto known = std::find_if(grown.begin(), grown.end(),
                                        [parent](const auto& g) { return g.parent == parent; });
        if (known == grown.end()) grown.push_back({parent, count});
    }
    list.children.push_back(id);
    // One row per appended node, in step with m_nodes: node m_builtSize + k has its row at
    // m_rowOf[k].
    m_tree.m_rowOf.push_back(count);
    if (parent == kNone)
        ++m_tree.m_rootCount;
    else
        ++nodes[parent].m_childCount;
    nodes.push_back(n);
    return id;
}

// Sets two icons: `icon` for the return's own line and callIcon for the open level `p`. Nested
// calls have returned by now, so the error mark on `p` is already settled.
void CCallTree::Builder::Return(const CLogDetail& e, std::uint32_t p, std::uint8_t& icon) {
    const int r = e.m_returnValue;
    const bool below = p != kNone && At(p).m_hasErrorBelow;
    std::uint8_t callIcon = kIconStop;
    if (r == 0) {
        icon = kIconCheck;
        callIcon = below ? kIconCheckBelowError : kIconCheck;
    } else if (r == 1) {
        icon = kIconWarning;
        callIcon = below ? kIconWarningBelowError : kIconWarning;
    } else {
        icon = kIconStop;
    }
    if (p == kNone) return;
    At(p).m_icon = callIcon;
    Changed(p);
    // Other values show the stop icon but mark nobody; only 2 does. Marking starts above `p` and
    // changes no icon yet: an ancestor's icon takes the mark into account when its own return
    // arrives.
    if (r != 2) return;
    // A marked node's ancestors are marked already: each node is marked once.
    for (std::uint32_t a = At(p).m_parent; a != kNone && !At(a).m_hasErrorBelow;
         a = At(a).m_parent) {
        At(a).m_hasErrorBelow = true;
    }
}

void CCallTree::Builder::Fill(EntrySpan entries, std::uint32_t base, std::uint32_t from,
                              FillState& s) {
    // Each list of a build starts afresh, so levels left open in one thread do not swallow the
    // next. An Append keeps the saved state and the "UBE" root it has.
    if (!m_growth) {
        s = FillState{};
        s.ubeRoot = m_source.hasUbe ? Add(kNone, CallNodeKind::Ube, kNone, kIconUbe) : kNone;
        s.ubeParent = s.ubeRoot;
    }
    // A call before its return, an "On" message and a shown event-rule or SQL
    // end have no icon of their own: they keep the final icon of the entry
    // handled just before them in the same fill (0 for the first).
    const bool jas = m_source.format == 1;

    for (std::uint32_t i = from; i < entries.size(); ++i) {
        const CLogDetail& e = *entries[i];
        const std::uint32_t pos = base + i;
        const EntryKind k = e.m_kind;
        // Skipped before any state changes, so a Plain entry neither closes a parameter group nor
        // alters the carried icon.
        if (k == EntryKind::Plain) continue;
        if (s.endPending != kNone) {
            // The statement's next entry came (a Plain one in between counts too).
            At(s.endPending).m_end = At(s.endPending).m_entry + 1;
            // For a statement at position 7 with a Plain entry at 8, the entry at 9 leads here and
            // the end becomes 8.
            s.endPending = kNone;
        }
        // Parameter groups have no closing entry: the first entry of another kind ends them. UBE
        // lines hang elsewhere and do not interrupt a group. Both checks come before the entry is
        // filed, so "PARMS OUT" becomes a sibling of "PARMS IN", not its child.
        if (s.inParmsIn && k != EntryKind::ParamIn && k != EntryKind::UbeLine) {
            s.p = Parent(s.p);
            s.inParmsIn = false;
        }
        if (s.inParmsOut && k != EntryKind::ParamOut && k != EntryKind::UbeLine) {
            s.p = Parent(s.p);
            s.inParmsOut = false;
        }
        s.icon = OwnIcon(k, s.icon);
        if (k == EntryKind::BsfnReturn) {
            Return(e, s.p, s.icon);
        } else if (k == EntryKind::ParamIn) {
            // The first parameter makes the group and descends into it; the parameter itself is
            // then filed below as the group's child, like those after it.
            if (!s.inParmsIn) {
                s.p = Add(s.p, CallNodeKind::ParmsIn, pos, kIconParmsIn);
                s.inParmsIn = true;
            }
            s.icon = kIconParmsIn;
        } else if (k == EntryKind::ParamOut) {
            if (!s.inParmsOut) {
                s.p = Add(s.p, CallNodeKind::ParmsOut, kNone, kIconParmsOut);
                s.inParmsOut = true;
            }
            s.icon = kIconParmsOut;
        }

        // An end is shown only when it has a positive gap. A hidden one still closes its level or
        // statement below, but has no node, so Find gives kNone for it.
        const bool hiddenEnd =
            (k == EntryKind::ErEventEnd || k == EntryKind::SqlEnd) && !(e.m_gap > 0.0f);
        if (!hiddenEnd) {
            // Level 2 lines hang from the "UBE" root, other levels from the latest level 2 line,
            // or from the root until one has come.
            const std::uint32_t parent =
                e.m_isUbe ? (e.m_ubeLevel == 2 ? s.ubeRoot : s.ubeParent) : s.p;
            s.last = Add(parent, CallNodeKind::Entry, pos, s.icon);
            // The end is the next entry of the same list, whatever its kind. At the list's end it
            // is left pending for a later Append.
            if (jas && (k == EntryKind::SqlStatement || k == EntryKind::JasObjectCall)) {
                if (i + 1 < entries.size())
                    At(s.last).m_end = pos + 1;
                else
                    s.endPending = s.last;
            }
        }
        // A new statement replaces one still open, so an SQL end goes to the latest statement, and
        // a second end in a row finds none.
        if (k == EntryKind::SqlStatement && !jas) {
            s.openSql = s.last;
        } else if (k == EntryKind::SqlEnd && s.openSql != kNone) {
            At(s.openSql).m_end = pos;
            s.openSql = kNone;
        }
        // Closes whatever level is innermost, without matching kinds. This comes after the entry
        // was filed, so a return is shown inside the call it ends.
        if ((k == EntryKind::BsfnReturn || k == EntryKind::ErEventEnd) && s.p != kNone) {
            At(s.p).m_end = pos;
            s.p = Parent(s.p);
        }
        // Kinds that open a level are never hidden, so s.last is this entry's own node.
        if (OpensLevel(k)) s.p = s.last;
        if (e.m_isUbe && e.m_ubeLevel == 2) s.ubeParent = s.last;
    }
    // Only a childless root is dropped, so no kept node ever has a dropped parent.
    if (!m_growth && s.ubeRoot != kNone && m_walk[s.ubeRoot].m_childCount == 0) {
        m_walk[s.ubeRoot].m_parent = kDropped;
        s.ubeDropped = true;
    }
}

void CCallTree::Builder::Layout(FillState* state) {
    // Bucket 0 holds the top-level nodes, bucket w + 1 the children of walk node w.
    const std::size_t n = m_walk.size();
    // A counting sort by parent; the extra slot lets start[b + 1] be the end of bucket b. For walk
    // nodes A, B (child of A) and C, the sums give 0, 2, 3, 3, 3: A and C land at 0 and 1, B at 2.
    std::vector<std::uint32_t> start(n + 2, 0);
    for (const CCallNode& w : m_walk) {
        if (w.m_parent == kDropped) continue;
        ++start[(w.m_parent == kNone ? 0 : w.m_parent + 1) + 1];
    }
    for (std::size_t b = 1; b < start.size(); ++b)
        start[b] += start[b - 1];
    std::vector<std::uint32_t> placed(n, kNone);
    // A moving cursor per bucket. Nodes are placed in walk order, so siblings keep the order of
    // the log.
    std::vector<std::uint32_t> next(start.begin(), start.end() - 1);
    for (std::size_t w = 0; w < n; ++w) {
        const std::uint32_t parent = m_walk[w].m_parent;
        if (parent == kDropped) continue;
        placed[w] = next[parent == kNone ? 0 : parent + 1]++;
    }

    std::vector<CCallNode>& out = m_tree.m_nodes;
    out.assign(start.back(), CCallNode{});
    for (std::size_t w = 0; w < n; ++w) {
        if (placed[w] == kNone) continue;
        CCallNode node = m_walk[w];
        // Needs `placed` complete, hence the separate loop.
        node.m_parent = node.m_parent == kNone ? kNone : placed[node.m_parent];
        node.m_firstChild = start[w + 1];
        node.m_childCount = start[w + 2] - start[w + 1];
        out[placed[w]] = node;
        // "PARMS IN" carries the position of its first parameter too; the kind check makes Find
        // lead to the parameter's own line.
        if (node.m_kind == CallNodeKind::Entry) m_tree.m_nodeAt[node.m_entry] = placed[w];
    }
    m_tree.m_rootCount = start[1];
    m_tree.m_builtSize = static_cast<std::uint32_t>(out.size());
    if (!state) return;
    // The saved state still holds walk indexes; Append needs final ones. A dropped "UBE" root
    // turns into kNone here.
    const auto place = [&placed](std::uint32_t& w) {
        if (w != kNone) w = placed[w];
    };
    for (std::uint32_t* node : {&state->ubeRoot, &state->ubeParent, &state->p, &state->last,
                                &state->openSql, &state->endPending})
        place(*node);
}

namespace {

// The kinds whose duration may be filled in after they were filed; Append watches them through
// m_untimed.
bool Untimed(const CLogDetail& e) {
    const EntryKind k = e.m_kind;
    return (k == EntryKind::BsfnCall || k == EntryKind::SqlStatement ||
            k == EntryKind::JasObjectCall) &&
           !(e.m_duration > 0.0f);
}

// The entries filed of a list: a last Plain entry may yet go, or turn into a gap.
std::uint32_t Done(CCallTree::EntrySpan entries) {
    // Ten entries with a Plain one last give 9, so the next Append reads position 9 again. It got
    // no node, so nothing has to be undone.
    const std::size_t n = entries.size();
    return static_cast<std::uint32_t>(n > 0 && entries[n - 1]->m_kind == EntryKind::Plain ? n - 1
                                                                                          : n);
}

}  // namespace

// The tree keeps a span, not a copy: the caller's array must outlive it, or be replaced through
// Append before the tree is read again.
CCallTree CCallTree::Build(const CallTreeSource& source, EntrySpan entries) {
    CCallTree tree;
    tree.m_format = source.format;
    tree.m_source = source;
    tree.m_appendable = true;
    tree.m_lists.assign(1, entries);
    tree.m_listStart.assign(1, 0);
    // Sized before Layout, which writes into it by position.
    tree.m_nodeAt.assign(entries.size(), kNone);
    Builder builder(tree, source);
    builder.Fill(entries, 0, 0, tree.m_state);
    builder.Layout(&tree.m_state);
    tree.m_done = Done(entries);
    tree.m_lastDone = tree.m_done > 0 ? entries[tree.m_done - 1] : nullptr;
    for (std::uint32_t i = 0; i < tree.size(); ++i)
        if (const CLogDetail* e = tree.Entry(i);
            e && tree.m_nodes[i].m_kind == CallNodeKind::Entry && Untimed(*e))
            tree.m_untimed.push_back(i);
    return tree;
}

// Every refusal comes before the first change, so the tree is still intact when nothing is
// returned.
std::optional<CallTreeGrowth> CCallTree::Append(const CallTreeSource& source, EntrySpan entries) {
    if (!m_appendable || !(source == m_source) || entries.size() < m_done) return std::nullopt;
    // The last filed entry standing at its old place is taken as proof that the list grew only at
    // its end.
    if (m_done > 0 && entries[m_done - 1] != m_lastDone) return std::nullopt;
    // The dropped root has no node to hang a UBE line from, so such a line would land at the top
    // level.
    if (m_state.ubeDropped)
        for (std::size_t i = m_done; i < entries.size(); ++i)
            if (entries[i]->m_isUbe) return std::nullopt;
    CallTreeGrowth growth;
    // The array may have moved; the new span must be in place before Entry is used below.
    m_lists[0] = entries;
    const std::uint32_t first = size();
    m_nodeAt.resize(entries.size(), kNone);
    Builder builder(*this, source, &growth);
    builder.Fill(entries, 0, m_done, m_state);
    for (std::uint32_t i = first; i < size(); ++i) {
        if (m_nodes[i].m_kind != CallNodeKind::Entry) continue;
        m_nodeAt[m_nodes[i].m_entry] = i;
        if (Untimed(*Entry(i))) m_untimed.push_back(i);
    }
    // Durations come later than their entries: a return, an SQL end, the next entry.
    std::erase_if(m_untimed, [&](std::uint32_t node) {
        // Still without a duration: keep watching it. Otherwise its label has changed, which is
        // announced for older nodes only.
        if (Untimed(*Entry(node))) return false;
        if (node < first) growth.changed.push_back(node);
        return true;
    });
    // A call can be noted both for its return and for its new duration.
    std::sort(growth.changed.begin(), growth.changed.end());
    growth.changed.erase(std::unique(growth.changed.begin(), growth.changed.end()),
                         growth.changed.end());
    m_done = Done(entries);
    m_lastDone = m_done > 0 ? entries[m_done - 1] : nullptr;
    return growth;
}

// Positions run on across the lists: with lists of 5 and 3 entries the starts are 0 and 5, and
// position 6 is the second entry of the second list. m_appendable stays false, so Append refuses
// this tree.
CCallTree CCallTree::BuildAppended(const CallTreeSource& source, std::span<const EntrySpan> lists) {
    CCallTree tree;
    tree.m_format = source.format;
    tree.m_threadPrefix = true;
    tree.m_lists.assign(lists.begin(), lists.end());
    std::uint32_t total = 0;
    for (const EntrySpan& list : lists) {
        tree.m_listStart.push_back(total);
        total += static_cast<std::uint32_t>(list.size());
    }
    tree.m_nodeAt.assign(total, kNone);
    Builder builder(tree, source);
    FillState state;
    for (std::size_t l = 0; l < lists.size(); ++l)
        builder.Fill(lists[l], tree.m_listStart[l], 0, state);
    builder.Layout(nullptr);
    return tree;
}

// Built nodes need no stored row: siblings are contiguous, so it is the distance from the first
// child, or the index itself at the top level.
std::uint32_t CCallTree::Row(std::uint32_t i) const {
    if (i >= m_builtSize) return m_rowOf[i - m_builtSize];
    const std::uint32_t parent = m_nodes[i].m_parent;
    return parent == kNone ? i : i - m_nodes[parent].m_firstChild;
}

const CLogDetail* CCallTree::At(std::uint32_t position) const {
    // kNone is caught here as well, which is how a node without an entry or an end yields null.
    if (position >= m_nodeAt.size()) return nullptr;
    // Finds the last list starting at or before the position. With starts 0, 5, 5 position 5 falls
    // in the third list, passing over the empty second one.
    const auto it = std::upper_bound(m_listStart.begin(), m_listStart.end(), position);
    const std::size_t l = static_cast<std::size_t>(it - m_listStart.begin()) - 1;
    return m_lists[l][position - m_listStart[l]];
}

std::uint32_t CCallTree::Find(const CLogDetail* entry) const {
    if (entry == nullptr) return kNone;
    for (std::size_t l = 0; l < m_lists.size(); ++l) {
        const EntrySpan list = m_lists[l];
        // An entry knows its place in its owner's list ...
        std::size_t at = entry->m_position;
        // The stored place may belong to another list, so it counts only if the very same entry
        // stands there.
        if (at >= list.size() || list[at] != entry) {
            // ... and a list holds its entries in file order, so m_index rises along it.
            const auto it = std::lower_bound(
                list.begin(), list.end(), entry->m_index,
                [](const CLogDetail* e, std::uint32_t index) { return e->m_index < index; });
            if (it == list.end() || *it != entry) continue;
            at = static_cast<std::size_t>(it - list.begin());
        }
        // Still kNone for an entry that is in the list but not shown.
        return m_nodeAt[m_listStart[l] + at];
    }
    return kNone;
}

std::string CCallTree::Label(std::uint32_t i) const {
    const CCallNode& node = m_nodes[i];
    switch (node.m_kind) {
        case CallNodeKind::ParmsIn:
            return "PARMS IN";
        case CallNodeKind::ParmsOut:
            return "PARMS OUT";
        case CallNodeKind::Ube:
            return "UBE";
        case CallNodeKind::Entry:
            break;
    }
    // Only Entry nodes get here, and each has a valid position, so the pointer is not null.
    const CLogDetail& e = *Entry(i);
    std::string text;
    char buffer[64];
    if (m_threadPrefix) {
        std::snprintf(buffer, sizeof buffer, "(%u)", e.m_tid);
        text += buffer;
    }
    const EntryKind k = e.m_kind;
    if (k != EntryKind::UbeLine && k != EntryKind::ParamIn && k != EntryKind::ParamOut) {
        std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d.%06d    ", e.Hour(), e.Minute(),
                      e.Second(), e.Microsecond());
        text += buffer;
    }
    // Six decimals: 0.25 gives "(0.250000) ". Without a duration the part is left out.
    if (e.m_duration > 0.0f) {
        std::snprintf(buffer, sizeof buffer, "(%08f) ", static_cast<double>(e.m_duration));
        text += buffer;
    }
    if (m_format == 1) {
        text += '[';
        text += e.JasComponent();
        text += "] ";
    }
    // An empty event text or a single blank does not compare greater than " ", so the message is
    // shown instead.
    const std::string_view eventText = e.EventText();
    text += eventText > std::string_view(" ") ? eventText : e.m_message.view();
    return text;
}

std::string CCallTree::CopyParmsText(std::uint32_t i) const {
    // A node without children stands for its siblings: a parameter line for its group.
    std::uint32_t parent = i;
    // Rows are read through Child, so children appended later are included.
    std::uint32_t count = m_nodes[i].m_childCount;
    if (count == 0) {
        parent = m_nodes[i].m_parent;
        count = parent == kNone ? m_rootCount : m_nodes[parent].m_childCount;
    }
    std::string text = "   ";
    for (std::uint32_t row = 0; row < count; ++row) {
        // Nodes without an entry are passed over. Messages "a" and "b" give "   a   b   ".
        if (const CLogDetail* e = Entry(Child(parent, row))) {
            text += e->m_message.view();
            text += "   ";
        }
    }
    return text;
}

}  // namespace sondar
