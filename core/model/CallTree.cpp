/*
 * Turns flat lists of log entries into a call tree that is addressed by index. Fill goes through
 * one list, keeping the open level in p, and appends nodes to a temporary array in which parents
 * are array indexes; Layout then reorders them so that siblings lie side by side, and rewrites the
 * parents. A position counts through the lists joined end to end, and m_listStart and m_nodeAt
 * translate between entries, positions and nodes. Layout must follow the last Fill, because a late
 * node would shift the places of others.
 */
#include "model/CallTree.h"

#include <algorithm>
#include <cstdio>

#include "base/LogDetail.h"

namespace sondar {

static_assert(sizeof(CCallNode) <= 24, "a busy thread has millions of nodes");

namespace {

constexpr std::uint32_t kNone = CCallNode::kNone;
// A "UBE" root that got no children, left out of the layout.
constexpr std::uint32_t kDropped = kNone - 1;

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

bool OpensLevel(EntryKind k) {
    return k == EntryKind::BsfnCall || k == EntryKind::OnMessage || k == EntryKind::ErEventBegin;
}

}  // namespace

// Walks the lists with the fill rule, making nodes in walk order (parents are
// walk indexes), then lays them out parent by parent.
class CCallTree::Builder {
public:
    Builder(CCallTree& tree, const CallTreeSource& source) : m_tree(tree), m_source(source) {}

    void Fill(EntrySpan entries, std::uint32_t base);
    void Layout();

private:
    // Appending may move the array, so callers hold indexes, not references. The comparison with
    // kDropped leaves out both special values at once. The child count kept here serves the UBE
    // test at the end of Fill; Layout works out the final one afresh.
    std::uint32_t Add(std::uint32_t parent, CallNodeKind kind, std::uint32_t entry,
                      std::uint8_t icon) {
        CCallNode n;
        n.m_parent = parent;
        n.m_kind = kind;
        n.m_entry = entry;
        n.m_icon = icon;
        m_walk.push_back(n);
        if (parent < kDropped) ++m_walk[parent].m_childCount;
        return static_cast<std::uint32_t>(m_walk.size() - 1);
    }
    std::uint32_t Parent(std::uint32_t node) const {
        return node == kNone ? kNone : m_walk[node].m_parent;
    }
    void Return(const CLogDetail& e, std::uint32_t p, std::uint8_t& icon);

    CCallTree& m_tree;
    CallTreeSource m_source;
    std::vector<CCallNode> m_walk;
};

// Sets two icons: that of the return line through `icon`, and that of p, the level the return
// ends. Fill has closed an open parameter group before, so p is not the group. Example: A calls B,
// B calls C. C returns 2, which marks B and A; when B then returns 0 its node gets icon 10, and
// when A returns 1 its node gets 11.
void CCallTree::Builder::Return(const CLogDetail& e, std::uint32_t p, std::uint8_t& icon) {
    const int r = e.m_returnValue;
    const bool below = p != kNone && m_walk[p].m_hasErrorBelow;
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
    m_walk[p].m_icon = callIcon;
    if (r != 2) return;
    // A marked node's ancestors are marked already: each node is marked once.
    for (std::uint32_t a = m_walk[p].m_parent; a != kNone && !m_walk[a].m_hasErrorBelow;
         a = m_walk[a].m_parent) {
        m_walk[a].m_hasErrorBelow = true;
    }
}

// `base` is the position of the list's first entry. Levels still open at the end of a list are
// forgotten with p, so the next list starts at the top again.
void CCallTree::Builder::Fill(EntrySpan entries, std::uint32_t base) {
    const std::uint32_t ubeRoot =
        m_source.hasUbe ? Add(kNone, CallNodeKind::Ube, kNone, kIconUbe) : kNone;
    std::uint32_t ubeParent = ubeRoot;
    std::uint32_t p = kNone;     // current parent; kNone is the root
    std::uint32_t last = kNone;  // last inserted node
    std::uint32_t openSql = kNone;
    bool inParmsIn = false;
    bool inParmsOut = false;
    // A call before its return, an "On" message and a shown event-rule or SQL
    // end have no icon of their own: they keep the final icon of the entry
    // handled just before them in the same fill (0 for the first).
    std::uint8_t icon = 0;
    const bool jas = m_source.format == 1;

    for (std::uint32_t i = 0; i < entries.size(); ++i) {
        const CLogDetail& e = *entries[i];
        const std::uint32_t pos = base + i;
        const EntryKind k = e.m_kind;
        if (k == EntryKind::Plain) continue;
        // A parameter group ends at the first entry of another kind. Plain entries were skipped
        // above and UBE lines are excepted, so neither splits a group. Closing before the rest of
        // the step also ensures that the two flags are never both set.
        if (inParmsIn && k != EntryKind::ParamIn && k != EntryKind::UbeLine) {
            p = Parent(p);
            inParmsIn = false;
        }
        if (inParmsOut && k != EntryKind::ParamOut && k != EntryKind::UbeLine) {
            p = Parent(p);
            inParmsOut = false;
        }
        icon = OwnIcon(k, icon);
        if (k == EntryKind::BsfnReturn) {
            Return(e, p, icon);
        } else if (k == EntryKind::ParamIn) {
            if (!inParmsIn) {
                p = Add(p, CallNodeKind::ParmsIn, pos, kIconParmsIn);
                inParmsIn = true;
            }
            icon = kIconParmsIn;
        } else if (k == EntryKind::ParamOut) {
            if (!inParmsOut) {
                p = Add(p, CallNodeKind::ParmsOut, kNone, kIconParmsOut);
                inParmsOut = true;
            }
            icon = kIconParmsOut;
        }

        // An end without a gap gets no node, but the steps below still run for it, so it closes
        // its level or ends its statement all the same.
        const bool hiddenEnd =
            (k == EntryKind::ErEventEnd || k == EntryKind::SqlEnd) && !(e.m_gap > 0.0f);
        if (!hiddenEnd) {
            // UBE lines nest two deep: a line of level 2 goes under the root, other levels go
            // under the latest level 2 line, or under the root before there is one. Levels 2, 3,
            // 4, 2, 3 give a first line with two children and a second with one.
            const std::uint32_t parent = e.m_isUbe ? (e.m_ubeLevel == 2 ? ubeRoot : ubeParent) : p;
            last = Add(parent, CallNodeKind::Entry, pos, icon);
            if (jas && (k == EntryKind::SqlStatement || k == EntryKind::JasObjectCall) &&
                i + 1 < entries.size()) {
                m_walk[last].m_end = pos + 1;
            }
        }
        if (k == EntryKind::SqlStatement && !jas) {
            openSql = last;
        } else if (k == EntryKind::SqlEnd && openSql != kNone) {
            m_walk[openSql].m_end = pos;
            openSql = kNone;
        }
        // This comes after Add so that a return or end is shown inside the level it closes. The
        // innermost level closes, whatever kind opened it; with no level open, p stays at the top.
        if ((k == EntryKind::BsfnReturn || k == EntryKind::ErEventEnd) && p != kNone) {
            m_walk[p].m_end = pos;
            p = Parent(p);
        }
        if (OpensLevel(k)) p = last;
        if (e.m_isUbe && e.m_ubeLevel == 2) ubeParent = last;
    }
    // Having no children, the root is nobody's parent, so Layout can leave it out without mending
    // other nodes.
    if (ubeRoot != kNone && m_walk[ubeRoot].m_childCount == 0) m_walk[ubeRoot].m_parent = kDropped;
}

void CCallTree::Builder::Layout() {
    // Bucket 0 holds the top-level nodes, bucket w + 1 the children of walk node w.
    const std::size_t n = m_walk.size();
    // A counting sort by parent. Counts go one slot to the right, so after summing, start[b] is
    // the first place of bucket b and start[b + 1] the place behind its last. Example: of four
    // nodes, 0 and 2 are top-level, 1 and 3 are children of 0; start becomes 0, 2, 4, 4, 4, 4, and
    // nodes 0 to 3 land at places 0, 2, 1 and 3.
    std::vector<std::uint32_t> start(n + 2, 0);
    for (const CCallNode& w : m_walk) {
        if (w.m_parent == kDropped) continue;
        ++start[(w.m_parent == kNone ? 0 : w.m_parent + 1) + 1];
    }
    for (std::size_t b = 1; b < start.size(); ++b)
        start[b] += start[b - 1];
    std::vector<std::uint32_t> placed(n, kNone);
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
        node.m_parent = node.m_parent == kNone ? kNone : placed[node.m_parent];
        // For a node without children this is merely where its bucket would begin, so m_childCount
        // must be looked at first.
        node.m_firstChild = start[w + 1];
        node.m_childCount = start[w + 2] - start[w + 1];
        out[placed[w]] = node;
        // A "PARMS IN" node shares its position with its first parameter; recording it too could
        // make Find return the group instead of the parameter's line.
        if (node.m_kind == CallNodeKind::Entry) m_tree.m_nodeAt[node.m_entry] = placed[w];
    }
    m_tree.m_rootCount = start[1];
}

// The spans are copied into the tree, but the entries and the arrays behind the spans are not, so
// both must outlive it.
CCallTree CCallTree::Build(const CallTreeSource& source, EntrySpan entries) {
    const EntrySpan lists[] = {entries};
    CCallTree tree = BuildAppended(source, lists);
    tree.m_threadPrefix = false;
    return tree;
}

CCallTree CCallTree::BuildAppended(const CallTreeSource& source, std::span<const EntrySpan> lists) {
    CCallTree tree;
    tree.m_format = source.format;
    tree.m_threadPrefix = true;
    tree.m_lists.assign(lists.begin(), lists.end());
    std::uint32_t total = 0;
    // Lists of 3 and 5 entries start at 0 and 3; position 4 is then the second entry of the second
    // list.
    for (const EntrySpan& list : lists) {
        tree.m_listStart.push_back(total);
        total += static_cast<std::uint32_t>(list.size());
    }
    tree.m_nodeAt.assign(total, kNone);
    Builder builder(tree, source);
    for (std::size_t l = 0; l < lists.size(); ++l)
        builder.Fill(lists[l], tree.m_listStart[l]);
    builder.Layout();
    return tree;
}

std::uint32_t CCallTree::Row(std::uint32_t i) const {
    const std::uint32_t parent = m_nodes[i].m_parent;
    return parent == kNone ? i : i - m_nodes[parent].m_firstChild;
}

const CLogDetail* CCallTree::At(std::uint32_t position) const {
    if (position >= m_nodeAt.size()) return nullptr;
    // Picks the last list that starts at or before the position. An empty list shares its start
    // with the next one, so the last of them is the one that holds the entry.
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
        if (at >= list.size() || list[at] != entry) {
            // ... and a list holds its entries in file order, so m_index rises along it.
            const auto it = std::lower_bound(
                list.begin(), list.end(), entry->m_index,
                [](const CLogDetail* e, std::uint32_t index) { return e->m_index < index; });
            if (it == list.end() || *it != entry) continue;
            at = static_cast<std::size_t>(it - list.begin());
        }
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
    if (e.m_duration > 0.0f) {
        std::snprintf(buffer, sizeof buffer, "(%08f) ", static_cast<double>(e.m_duration));
        text += buffer;
    }
    if (m_format == 1) {
        text += '[';
        text += e.JasComponent();
        text += "] ";
    }
    const std::string_view eventText = e.EventText();
    // An event text that is empty or a lone blank gives way to the message.
    text += eventText > std::string_view(" ") ? eventText : e.m_message.view();
    return text;
}

std::string CCallTree::CopyParmsText(std::uint32_t i) const {
    // A node without children stands for its siblings: a parameter line for its group.
    std::uint32_t first = m_nodes[i].m_firstChild;
    std::uint32_t count = m_nodes[i].m_childCount;
    if (count == 0) {
        const std::uint32_t parent = m_nodes[i].m_parent;
        first = parent == kNone ? 0 : m_nodes[parent].m_firstChild;
        count = parent == kNone ? m_rootCount : m_nodes[parent].m_childCount;
    }
    std::string text = "   ";
    for (std::uint32_t c = first; c < first + count; ++c) {
        if (const CLogDetail* e = Entry(c)) {
            text += e->m_message.view();
            text += "   ";
        }
    }
    return text;
}

}  // namespace sondar
