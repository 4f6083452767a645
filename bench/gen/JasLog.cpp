/*
 * Writes a JAS log by interleaving the queued lines of many simulated users on one shared clock.
 * WriteJasLog picks a user, has JasStory fill that user's queue with an episode when it is empty,
 * and formats one line at a time with AppendLine until the writer refuses more. Lines marked
 * sticky hold the loop on the same user, which keeps parameters and stack frames next to the line
 * they belong to. Every choice draws from one seeded generator, so adding, removing or moving a
 * draw changes all the output that follows it.
 */
#include "JasLog.h"

#include <array>
#include <deque>
#include <string>
#include <vector>

#include "Clock.h"
#include "SqlBuilder.h"
#include "Vocabulary.h"

namespace sondar::gen {
namespace {

using namespace std::string_view_literals;

// Used only to estimate the line count for the clock: a size of 1300000 gives 10000 lines. A poor
// estimate alters the pace of the timestamps, not the size of the log.
constexpr std::uint64_t kMeanLine = 130;
constexpr int kComponentWidth = 18;  // "[RUNTIME]" and the padding after it

// The "%.*s" precision must be an int; passing a size_t through the variable arguments is
// undefined. The precision is needed because a string_view need not end in a null character.
int Len(std::string_view s) {
    return static_cast<int>(s.size());
}

// Level and component are views and are given string literals here, while the message is owned, as
// it is built for each line.
struct JasLine {
    std::string_view level;  // empty: a raw continuation line without a header
    std::string_view component;
    std::string message;
    bool sticky = false;  // the next line belongs to the same user
};

// The name is a view too, into the vocabulary or the numbered names of WriteJasLog. readyAt is a
// time on the Clock, in microseconds, before which no new line of the user is started.
struct JasUser {
    std::string_view name;  // empty: system lines
    const Application* app = nullptr;
    std::deque<JasLine> queue;
    std::uint64_t readyAt = 0;
};

// Holds a reference to the generator that WriteJasLog also draws from, so the generator must
// outlive it.
class JasStory {
public:
    JasStory(Rng& rng, const JasLogOptions& options)
        : m_rng(rng), m_markerPercent(options.markerPercent), m_real(options.realLines) {}

    // Puts at least one line in the queue on every path, which the caller needs because it takes
    // the front line straight afterwards. The limits are cumulative: a pick of 60 is past 55 but
    // below 80, so it becomes a statement.
    void NextEpisode(JasUser& u) {
        if (u.name.empty()) return System(u);
        const int pick = m_rng.Between(0, 99);
        if (pick < 55)
            FormEvent(u);
        else if (pick < 80)
            Sql(u);
        else if (pick < 92)
            ObjectCall(u);
        else if (pick < 97)
            Warning(u);
        else
            Severe(u);
    }

private:
    // Lines leave the queue in the order they are added here, so the order of calls is the order
    // in the log for that user.
    void Say(JasUser& u, std::string_view level, std::string_view component, std::string message,
             bool sticky = false) {
        u.queue.push_back({level, component, std::move(message), sticky});
    }

    // The start and end lines enclose whole statements and calls in the user's own queue. Other
    // users' lines may still fall between them in the log, as neither line is sticky.
    void FormEvent(JasUser& u) {
        const std::string_view form = u.app->form;
        const std::string_view event = m_rng.Pick(Events());
        Say(u, "DEBUG", "RUNTIME",
            Printed("%.*s, Event Starts : %.*s", Len(form), form.data(), Len(event), event.data()));
        for (int i = m_rng.Between(1, 4); i > 0; --i) {
            const int pick = m_rng.Between(0, 9);
            if (pick < 5)
                Sql(u);
            else if (pick < 8)
                ObjectCall(u);
            else
                Say(u, "DEBUG", "RUNTIME",
                    Printed("Executing ER of %.*s at ER Line = %d", Len(form), form.data(),
                            m_rng.Between(1, 240)));
        }
        Say(u, "DEBUG", "RUNTIME",
            Printed("%.*s, Event Ends:%.*s", Len(form), form.data(), Len(event), event.data()));
    }

    void Sql(JasUser& u) {
        const bool markers = m_rng.Percent(m_markerPercent);
        const SqlStatement s = MakeStatement(m_rng, markers);
        // The statement is sticky only if parameters follow, and each parameter is sticky except
        // the last. With three markers the flags are true for the statement, then true, true and
        // false.
        Say(u, "DEBUG", "JDBJ", s.text, !s.markers.empty());
        int n = 0;
        for (const SqlValue& v : s.markers) {
            // A number is NUMERIC even when it has one digit; the length matters only for texts.
            const char* type = v.number ? "NUMERIC" : (v.text.size() == 1 ? "CHAR" : "VARCHAR");
            // Advances n as well, so the number printed below starts at 1.
            const bool last = ++n == static_cast<int>(s.markers.size());
            Say(u, "DEBUG", "JDBJ",
                Printed(m_rng.Percent(50) ? "Param%d: %s_Types.%s," : "Param%d : %s_Types.%s, ", n,
                        v.text.c_str(), type),
                !last);
        }
        if (m_rng.Percent(40))
            Say(u, "DEBUG", "JDBJ",
                Printed("Fetched %d row(s) from %.*s", m_rng.Between(0, 50), Len(s.table->name),
                        s.table->name.data()));
    }

    // The same function name is used in all the lines that mention it, including the optional
    // return value, so they can be matched as one call.
    void ObjectCall(JasUser& u) {
        const std::string_view bsfn = m_rng.Pick(BusinessFunctions());
        const int module = m_rng.Between(1000000, 4399999);
        Say(u, "DEBUG", "JDBJ", Printed("Object Called: B%d.%.*s", module, Len(bsfn), bsfn.data()));
        if (m_rng.Percent(50))
            Say(u, "DEBUG", "RUNTIME",
                Printed("Executing %.*s inline : Line = %d", Len(bsfn), bsfn.data(),
                        m_rng.Between(1, 90)));
        else
            Say(u, "DEBUG", "RUNTIME",
                Printed("Calling server component %.*s on server ENT%d", Len(bsfn), bsfn.data(),
                        m_rng.Between(1, 4)));
        if (m_real) RealCall(u, bsfn);
        if (m_rng.Percent(30))
            Say(u, "DEBUG", "RUNTIME",
                Printed("Return value is %d for %.*s", m_rng.Percent(90) ? 0 : 1, Len(bsfn),
                        bsfn.data()));
    }

    // What a call writes beside in the real logs: the trigger, the NER and its
    // parameter list, one long line of "index | type" pairs.
    void RealCall(JasUser& u, std::string_view bsfn) {
        const std::string_view table = m_rng.Pick(Tables()).name;
        Say(u, "DEBUG", "RUNTIME",
            Printed("Executing TER %.*s_CURRENCY inline:", Len(table), table.data()));
        const std::string_view form = u.app->form;
        Say(u, "DEBUG", "RUNTIME",
            Printed("NER: %.*s_%.*s | %s | D%07d", Len(bsfn), bsfn.data(), Len(form), form.data(),
                    m_rng.Percent(50) ? "false" : "true", m_rng.Between(7000000, 7999999)));
        std::string in = "IN:";
        // The number of pairs is drawn once, in the loop header, and not again on each pass.
        for (int i = 1, n = m_rng.Between(6, 30); i <= n; ++i) {
            switch (m_rng.Between(0, 2)) {
                case 0:
                    AppendF(in, " %d | SL[%d] |", i, m_rng.Between(1, 99));
                    break;
                case 1:
                    AppendF(in, " %d | FC[%d] |", i, m_rng.Between(1, 499));
                    break;
                default:
                    AppendF(in, " %d | LI[String] = %.*s |", i, Len(form), form.data());
                    break;
            }
        }
        // Each pair ends in "|", and this replaces the last one with a space. It relies on at
        // least one pair having been added; otherwise it would overwrite the colon of "IN:".
        in.back() = ' ';
        Say(u, "DEBUG", "RUNTIME", std::move(in));
    }

    void Warning(JasUser& u) {
        const std::string_view table = m_rng.Pick(Tables()).name;
        if (m_rng.Percent(50))
            Say(u, "WARN", "RUNTIME",
                Printed("*ERROR* Record not found in %.*s for the requested key", Len(table),
                        table.data()));
        else
            Say(u, "WARN", "JDBJ",
                Printed("Data truncated while fetching from %.*s, column length exceeded",
                        Len(table), table.data()));
    }

    // The whole error is one sticky block down to its last frame. The field and frame lines carry
    // no user name, so a line of another user in between would cut them off from their header.
    void Severe(JasUser& u) {
        const std::string_view form = u.app->form;
        Say(u, "SEVERE", "RUNTIME",
            Printed("ERException occured while Executing the NER %.*s, at ER Line = %d, NER name "
                    ": %.*s",
                    Len(form), form.data(), m_rng.Between(1, 200), Len(form), form.data()),
            true);
        static constexpr std::array kFrames = {
            "\tat com.jdedwards.runtime.base.ERManager.getERModule(ERManager.java:412)"sv,
            "\tat com.jdedwards.runtime.virtual.RunTimeBSFN.execute(RunTimeBSFN.java:233)"sv,
            "\tat com.jdedwards.runtime.engine.FormEngine.processEvent(FormEngine.java:1187)"sv,
        };
        if (m_real) {
            // The error's fields, each on a line of its own without a header.
            Say(u, "SEVERE", "RUNTIME",
                Printed("JASServiceException occured in the ERManager.getERModule() : | Unable "
                        "to fetch ER, key = %.*s Error Message: , Error list: :",
                        Len(form), form.data()),
                true);
            static constexpr std::array kFields = {
                "mError: 431"sv,
                "mSubText:"sv,
                "mAlphaDescriptionTemplate: JAS_MSG431: Fetch serialized object failed. Please "
                "contact your system administrator."sv,
                "mGlossaryTextTemplate:"sv,
                "mErrorLevel: 1"sv,
                "mIdItem: -1"sv,
                "mFileName: null"sv,
                "mLineNumber: 0"sv,
            };
            // All of these stay sticky, even the last, because the stack frames still follow.
            for (const std::string_view field : kFields)
                Say(u, {}, {}, std::string(field), true);
        }
        // The last frame clears the flag and lets the loop choose another user.
        for (std::size_t i = 0; i < kFrames.size(); ++i)
            Say(u, {}, {}, std::string(kFrames[i]), i + 1 < kFrames.size());
    }

    // Queues exactly one line, so system lines spread singly among those of the users.
    void System(JasUser& u) {
        switch (m_rng.Between(0, 3)) {
            case 0:
                Say(u, "INFO", "NET",
                    Printed("Connection established to server ENT%d port 6016, socket %d",
                            m_rng.Between(1, 4), m_rng.Between(100, 999)));
                break;
            case 1:
                Say(u, "INFO", "BASE", "Spec cache refreshed, 0 objects invalidated");
                break;
            case 2:
                Say(u, "WARN", "JAS",
                    Printed("Session pool at %d%% of its maximum size", m_rng.Between(70, 99)));
                break;
            default:
                Say(u, "DEBUG", "KERNEL",
                    Printed("Heartbeat from kernel process %d", m_rng.Between(1000, 32000)));
                break;
        }
    }

    Rng& m_rng;
    int m_markerPercent;
    bool m_real;
};

void AppendLine(std::string& line, const Clock& clock, const JasUser& u, const JasLine& l,
                bool lineColumn) {
    // A line without a level is written as it is, with no time or user.
    if (l.level.empty()) {
        line += l.message;
        return;
    }
    // The level is padded to six characters, as in "[WARN  ]". The last "%*s" prints an empty
    // string at a given width to pad the component: 9 spaces after "[RUNTIME]" and 12 after
    // "[JDBJ]".
    AppendF(line, "22 Sep 2013 %02d:%02d:%02d,%03d %s[%-6.*s] %.*s - [%.*s]%*s", clock.Hour(),
            clock.Minute(), clock.Second(), clock.Micro() / 1000, lineColumn ? "[Line -1] " : "",
            Len(l.level), l.level.data(), Len(u.name), u.name.data(), Len(l.component),
            l.component.data(), kComponentWidth - 2 - Len(l.component), "");
    // Added directly and not through the format, so percent signs in a message have no effect.
    line += l.message;
}

}  // namespace

void WriteJasLog(LogWriter& out, std::uint64_t seed, std::uint64_t size,
                 const JasLogOptions& options) {
    Rng rng(seed);
    Clock clock(rng, size / kMeanLine);
    // The names past the vocabulary's: its names again with a number.
    std::deque<std::string> numbered;
    const auto names = Users();
    // With 10 names, number 23 becomes the fourth name followed by "23". The list is complete
    // before any view of it is taken and lives as long as `users`.
    for (int i = static_cast<int>(names.size()); i < options.users; ++i)
        numbered.push_back(std::string(names[i % names.size()]) + std::to_string(i));
    std::vector<JasUser> users;
    for (int i = 0; i < options.users; ++i) {
        const std::string_view name =
            i < static_cast<int>(names.size()) ? names[i] : numbered[i - names.size()];
        users.push_back({name, &rng.Pick(Applications()), {}, 0});
    }
    // The empty name makes NextEpisode produce system lines. It is one entry more than
    // options.users.
    users.push_back({"", &Applications()[0], {}, 0});
    JasStory story(rng, options);
    std::size_t current = 0;
    bool sticky = false;
    std::string line;
    for (;;) {
        if (!sticky) {
            // Drawn even when the current user is kept below, so each pass of this block uses up a
            // draw.
            std::size_t next = rng.Below(static_cast<std::uint32_t>(users.size()));
            // A user who is ready goes on three times in four, which gives runs of lines from one
            // user rather than an even shuffle.
            if (users[current].readyAt <= clock.Now() && rng.Percent(75)) next = current;
            if (users[next].readyAt > clock.Now()) {
                // Moves on by a millisecond and draws again, so another user may be chosen in the
                // meantime.
                clock.Advance(1000);  // that user still thinks; time passes
                continue;
            }
            current = next;
        }
        JasUser& u = users[current];
        if (u.queue.empty()) story.NextEpisode(u);
        clock.Tick(rng);
        // Moved out before pop_front, which destroys the element.
        const JasLine l = std::move(u.queue.front());
        u.queue.pop_front();
        line.clear();
        AppendLine(line, clock, u, l, options.realLines);
        // The only way out of the loop: the writer, not this function, decides when the log is
        // large enough.
        if (!out.Emit(line)) return;
        sticky = l.sticky;
        // Pauses start only between episodes. The last line of an episode is never sticky, so the
        // loop is not held on a user who has just paused.
        if (u.queue.empty() && rng.Percent(3))
            u.readyAt = clock.Now() + 1'500'000 + rng.Below(8'000'000);
    }
}

}  // namespace sondar::gen
