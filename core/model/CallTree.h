#pragma once
// The nested calls of a thread's or a JAS user's entries, as the detail view
// shows them: a call opens a level that its return closes, an event-rule block
// one that its end closes, parameter lines gather under "PARMS IN" and
// "PARMS OUT", UBE lines under "UBE". The nodes are built once per fill and
// laid out so that the children of every node are contiguous; labels are made
// on request, never stored.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace sondar {

struct CLogDetail;

enum class CallNodeKind : std::uint8_t { Entry, ParmsIn, ParmsOut, Ube };

struct CCallNode {
    static constexpr std::uint32_t kNone = 0xFFFF'FFFF;

    std::uint32_t m_entry = kNone;   // the entry's position in the tree's lists; "PARMS IN"
                                     // carries its first parameter, "PARMS OUT" and "UBE" none
    std::uint32_t m_parent = kNone;  // kNone for a top-level node
    std::uint32_t m_firstChild = 0;
    std::uint32_t m_childCount = 0;
    std::uint32_t m_end = kNone;  // the entry that ended this one (see CCallTree::EndEntry)
    std::uint8_t m_icon = 0;      // index into the shared image strip
    CallNodeKind m_kind = CallNodeKind::Entry;
    bool m_hasErrorBelow = false;  // a call nested in this one returned 2
};

// What the nesting rule and the labels need of the log.
struct CallTreeSource {
    std::uint32_t format = 0;  // 0 kernel debug log, 1 JAS log
    bool hasUbe = false;       // the log has UBE lines
    bool operator==(const CallTreeSource&) const = default;
};

// What one CCallTree::Append added and changed, for a view to announce.
struct CallTreeGrowth {
    struct Grown {
        std::uint32_t parent;    // a node that was there before, or kNone for the top level
        std::uint32_t oldCount;  // its children before; the new ones follow them
    };
    // In the order the nodes were made: a new node's children come with it.
    std::vector<Grown> grown;
    // Nodes there before whose label or icon changed (a call's return, a duration).
    std::vector<std::uint32_t> changed;
};

class CCallTree {
public:
    using EntrySpan = std::span<CLogDetail* const>;
    static constexpr std::uint32_t kNone = CCallNode::kNone;

    CCallTree() = default;
    // One list (a thread's or a JAS user's entries); labels without a thread prefix.
    static CCallTree Build(const CallTreeSource& source, EntrySpan entries);
    // One fill per list after another (the threads of a process), each with its
    // own "UBE" root; every entry label starts with "(tid)".
    static CCallTree BuildAppended(const CallTreeSource& source, std::span<const EntrySpan> lists);

    // The list a Build read, grown at its end (the same entries before, maybe
    // moved in memory; a last entry that did not stay may have gone): the
    // tree goes on from its open levels, exactly as a Build of the grown list
    // would be. None when the tree cannot go on (made by BuildAppended, another
    // source, a list not grown at its end, a first UBE line for a dropped
    // "UBE" node): Build it afresh.
    std::optional<CallTreeGrowth> Append(const CallTreeSource& source, EntrySpan entries);

    std::uint32_t size() const { return static_cast<std::uint32_t>(m_nodes.size()); }
    bool empty() const { return m_nodes.empty(); }
    std::uint32_t RootCount() const { return m_rootCount; }
    const CCallNode& Node(std::uint32_t i) const { return m_nodes[i]; }
    // The node at `row` among the children of `parent` (kNone: the top level).
    // As built, the top-level nodes are 0 .. RootCount() - 1 and the children
    // of a node m_firstChild onwards; nodes appended later are looked up.
    std::uint32_t Child(std::uint32_t parent, std::uint32_t row) const {
        if (!m_appended.empty()) {
            const auto it = m_appended.find(parent);
            if (it != m_appended.end() && row >= it->second.builtCount)
                return it->second.children[row - it->second.builtCount];
        }
        return parent == kNone ? row : m_nodes[parent].m_firstChild + row;
    }
    // The node's place among its siblings.
    std::uint32_t Row(std::uint32_t i) const;

    // The node's entry; null for "PARMS OUT" and "UBE".
    const CLogDetail* Entry(std::uint32_t i) const { return At(m_nodes[i].m_entry); }
    // What ended the node's entry, or null: for a call, an "On" message or an
    // event-rule block the entry that closed its level (a return or an
    // event-rule end, shown or not); for a kernel SQL statement the first SQL
    // end after it in its list before the next statement; for a JAS statement
    // or object call the next entry of its list.
    const CLogDetail* EndEntry(std::uint32_t i) const { return At(m_nodes[i].m_end); }
    // The node of an entry, or kNone when the entry has no node in this tree.
    std::uint32_t Find(const CLogDetail* entry) const;

    // The node's text as the view shows it (Windows-1252).
    std::string Label(std::uint32_t i) const;
    // The input parameters for the clipboard: three blanks, then each message of
    // the node's children (or, without children, of its siblings) and three blanks.
    std::string CopyParmsText(std::uint32_t i) const;

private:
    class Builder;
    const CLogDetail* At(std::uint32_t position) const;

    // Where a fill stands after its last entry, so an Append goes on from there.
    struct FillState {
        std::uint32_t ubeRoot = kNone;
        std::uint32_t ubeParent = kNone;
        std::uint32_t p = kNone;     // current parent; kNone is the top level
        std::uint32_t last = kNone;  // last inserted node
        std::uint32_t openSql = kNone;
        std::uint32_t endPending = kNone;  // a JAS statement whose next entry has not come
        bool inParmsIn = false;
        bool inParmsOut = false;
        bool ubeDropped = false;  // the "UBE" node got no children and was left out
        std::uint8_t icon = 0;
    };
    // Children added to a node after the build.
    struct Appended {
        std::uint32_t builtCount = 0;
        std::vector<std::uint32_t> children;
    };

    std::vector<CCallNode> m_nodes;
    std::uint32_t m_rootCount = 0;
    // Only for a tree of one list.
    bool m_appendable = false;
    CallTreeSource m_source;
    FillState m_state;
    std::uint32_t m_done = 0;                // entries filed, a last Plain one not counted
    const CLogDetail* m_lastDone = nullptr;  // the last of them
    std::uint32_t m_builtSize = 0;           // nodes laid out by the build
    std::vector<std::uint32_t> m_rowOf;      // row of each node appended, from m_builtSize on
    std::unordered_map<std::uint32_t, Appended> m_appended;
    std::vector<std::uint32_t> m_untimed;  // calls and statements shown without a duration yet
    std::vector<EntrySpan> m_lists;
    std::vector<std::uint32_t> m_listStart;  // position of each list's first entry
    std::vector<std::uint32_t> m_nodeAt;     // position -> node, kNone when not shown
    std::uint32_t m_format = 0;
    bool m_threadPrefix = false;
};

}  // namespace sondar
