// The basic URL parser of the URL Standard: a state machine over the input's code points, one
// member function per state. The setters' "state override" entries are left out: the program
// only parses whole URLs.
#include <cstddef>

#include "code_points.h"
#include "host.h"
#include "percent_encoding.h"
#include "url.h"

namespace vell::url {

namespace {

using shell::fail;
using shell::Result;
using shell::Unit;

// Past the last code point the parser still runs once, with this "end of file" value.
constexpr char32_t end_of_file = 0xFFFFFFFF;

// The states of the parser. Each step handles one code point in the current state and may change
// the state, the position or both.
enum class State {
    scheme_start,
    scheme,
    no_scheme,
    special_relative_or_authority,
    path_or_authority,
    relative,
    relative_slash,
    special_authority_slashes,
    special_authority_ignore_slashes,
    authority,
    host,
    port,
    file,
    file_slash,
    file_host,
    path_start,
    path,
    opaque_path,
    query,
    fragment,
};

bool is_c0_control_or_space(char32_t c) { return c <= 0x20; }
bool is_tab_or_newline(char32_t c) { return c == '\t' || c == '\n' || c == '\r'; }

// Leading and trailing controls and spaces are cut; tabs and newlines go wherever they are.
std::u32string clean_input(std::string_view utf8) {
    // Decoding comes first, so malformed bytes take part as U+FFFD and not as stray bytes.
    std::u32string decoded = decode_utf8(utf8);
    std::size_t begin = 0, end = decoded.size();
    while (begin < end && is_c0_control_or_space(decoded[begin])) ++begin;
    while (end > begin && is_c0_control_or_space(decoded[end - 1])) --end;
    std::u32string cleaned;
    cleaned.reserve(end - begin);
    // Removal inside the text joins what was split: a newline within "ht" and "tp" still gives
    // "http".
    for (std::size_t i = begin; i < end; ++i)
        if (!is_tab_or_newline(decoded[i])) cleaned.push_back(decoded[i]);
    return cleaned;
}

bool is_windows_drive_letter(std::u32string_view text) {
    return text.size() == 2 && is_ascii_alpha(text[0]) && (text[1] == ':' || text[1] == '|');
}

// The stored form of a drive letter, with ":" and never "|"; path_state() rewrites the other form.
bool is_normalized_windows_drive_letter(std::string_view text) {
    return text.size() == 2 && is_ascii_alpha(static_cast<unsigned char>(text[0])) && text[1] == ':';
}

// A drive letter followed by the end or by one of / \ ? #.
bool starts_with_windows_drive_letter(std::u32string_view text) {
    // "C:/x" and "C|" count, but "C:x" does not, as its third code point is none of the four.
    if (text.size() < 2 || !is_windows_drive_letter(text.substr(0, 2))) return false;
    if (text.size() == 2) return true;
    const char32_t third = text[2];
    return third == '/' || third == '\\' || third == '?' || third == '#';
}

// The second text must already be lower case, since just the first is folded.
bool equals_ignoring_ascii_case(std::u32string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (ascii_lower(text[i]) != static_cast<unsigned char>(lower[i])) return false;
    return true;
}

bool is_single_dot_segment(std::u32string_view segment) {
    return segment == U"." || equals_ignoring_ascii_case(segment, "%2e");
}

// Escaped dots count as dots, in either case: "%2E." goes up a level just as ".." does.
bool is_double_dot_segment(std::u32string_view segment) {
    for (std::string_view form : {"..", ".%2e", "%2e.", "%2e%2e"})
        if (equals_ignoring_ascii_case(segment, form)) return true;
    return false;
}

std::string ascii_text(std::u32string_view code_points) { return encode_utf8(code_points); }

// Parses one input into one record. The states share the position, the current code point, the
// scratch buffers and the flags, so a state that switches must leave the buffer in the condition
// the next one expects. The base may be null and is not owned; it must stay alive until run()
// returns.
class Parser {
public:
    Parser(std::string_view input, const Url* base) : input_(clean_input(input)), base_(base) {}

    Result<Url> run() {
        // The bound is inclusive: one more step runs with end_of_file, so that the last state can
        // store what it has collected. The position is signed because scheme_state() sets it to
        // -1.
        for (pointer_ = 0; pointer_ <= static_cast<std::ptrdiff_t>(input_.size()); ++pointer_) {
            c_ = pointer_ < static_cast<std::ptrdiff_t>(input_.size()) ? input_[pointer_] : end_of_file;
            TRY_VOID(step());
        }
        // The record is moved out, so run() is good for one call per Parser.
        return std::move(url_);
    }

private:
    Unit step() {
        switch (state_) {
            case State::scheme_start: return scheme_start_state();
            case State::scheme: return scheme_state();
            case State::no_scheme: return no_scheme_state();
            case State::special_relative_or_authority: return special_relative_or_authority_state();
            case State::path_or_authority: return path_or_authority_state();
            case State::relative: return relative_state();
            case State::relative_slash: return relative_slash_state();
            case State::special_authority_slashes: return special_authority_slashes_state();
            case State::special_authority_ignore_slashes: return special_authority_ignore_slashes_state();
            case State::authority: return authority_state();
            case State::host: return host_state();
            case State::port: return port_state();
            case State::file: return file_state();
            case State::file_slash: return file_slash_state();
            case State::file_host: return file_host_state();
            case State::path_start: return path_start_state();
            case State::path: return path_state();
            case State::opaque_path: return opaque_path_state();
            case State::query: return query_state();
            case State::fragment: return fragment_state();
        }
        return {};
    }

    // The code points after the current one.
    std::u32string_view remaining() const {
        // At end_of_file the position plus one lies past the end, which gives an empty view.
        const auto next = static_cast<std::size_t>(pointer_ + 1);
        return next < input_.size() ? std::u32string_view(input_).substr(next) : std::u32string_view();
    }
    // Unlike remaining(), this includes the current code point.
    std::u32string_view from_pointer() const {
        return static_cast<std::size_t>(pointer_) < input_.size()
                   ? std::u32string_view(input_).substr(static_cast<std::size_t>(pointer_))
                   : std::u32string_view();
    }
    bool remaining_starts_with(char32_t c) const { return !remaining().empty() && remaining().front() == c; }

    // Re-reads the current code point in the next state.
    void go(State state) { state_ = state; }
    // run() adds one after each step, so taking one off here cancels that, while go() on its own
    // consumes the code point. At the end of the input this gives the next state its own step with
    // end_of_file, and so several states can finish one after another.
    void go_back(State state) {
        state_ = state;
        --pointer_;
    }

    // A backslash ends the authority for special schemes only, so url_.scheme must be set before
    // this is asked.
    bool is_end_of_authority() const {
        return c_ == end_of_file || c_ == '/' || c_ == '?' || c_ == '#' || (url_.is_special() && c_ == '\\');
    }
    bool is_slash() const { return c_ == '/' || (url_.is_special() && c_ == '\\'); }

    // Needs a base; the states that call it are reached only with one.
    void copy_authority_from_base() {
        url_.username = base_->username;
        url_.password = base_->password;
        url_.host = base_->host;
        url_.port = base_->port;
    }

    void shorten_path() {
        // ".." cannot climb above a drive: with the path "C:" alone, nothing is removed.
        if (url_.scheme == "file" && url_.path.size() == 1 && is_normalized_windows_drive_letter(url_.path[0]))
            return;
        if (!url_.path.empty()) url_.path.pop_back();
    }

    // Set to empty text, not left unset, so that a bare "?" survives in href(). This also replaces
    // a query copied from the base.
    void start_query() {
        url_.query = "";
        go(State::query);
    }
    void start_fragment() {
        url_.fragment = "";
        go(State::fragment);
    }

    Unit scheme_start_state() {
        // A scheme starts with a letter. Other input, end_of_file included, is read again as a
        // relative URL.
        if (is_ascii_alpha(c_)) {
            buffer_.push_back(ascii_lower(c_));
            go(State::scheme);
        } else {
            go_back(State::no_scheme);
        }
        return {};
    }

    Unit scheme_state() {
        if (is_ascii_alphanumeric(c_) || c_ == '+' || c_ == '-' || c_ == '.') {
            buffer_.push_back(ascii_lower(c_));
            return {};
        }
        if (c_ != ':') {
            // Not a scheme after all: start over, reading the whole input as relative.
            buffer_.clear();
            state_ = State::no_scheme;
            // run() adds one, so the next step reads index 0.
            pointer_ = -1;
            return {};
        }
        // The scheme is stored before the tests below, because is_special() reads it from the
        // record.
        url_.scheme = ascii_text(buffer_);
        buffer_.clear();
        // "file" is itself special, so it must be picked out before the general special cases.
        if (url_.scheme == "file") {
            go(State::file);
        } else if (url_.is_special() && base_ && base_->scheme == url_.scheme) {
            go(State::special_relative_or_authority);
        } else if (url_.is_special()) {
            go(State::special_authority_slashes);
        } else if (remaining_starts_with('/')) {
            // The slash seen ahead is skipped here, so the next state looks at what follows it.
            go(State::path_or_authority);
            ++pointer_;
        } else {
            url_.opaque_path = "";
            go(State::opaque_path);
        }
        return {};
    }

    Unit no_scheme_state() {
        if (!base_) return fail("relative URL without a base");
        // A base such as "mailto:a@b" has no segments to resolve against, so it takes a fragment
        // and nothing else: "#x" gives "mailto:a@b#x".
        if (base_->opaque_path && c_ != '#') return fail("relative URL with a base that cannot take one");
        if (base_->opaque_path) {
            url_.scheme = base_->scheme;
            url_.opaque_path = base_->opaque_path;
            url_.query = base_->query;
            start_fragment();
        } else if (base_->scheme != "file") {
            go_back(State::relative);
        } else {
            go_back(State::file);
        }
        return {};
    }

    Unit special_relative_or_authority_state() {
        if (c_ == '/' && remaining_starts_with('/')) {
            go(State::special_authority_ignore_slashes);
            ++pointer_;
        } else {
            go_back(State::relative);
        }
        return {};
    }

    // One slash has been read. A second one starts an authority; anything else is already the
    // first code point of a path segment.
    Unit path_or_authority_state() {
        if (c_ == '/') go(State::authority);
        else go_back(State::path);
        return {};
    }

    Unit relative_state() {
        // The scheme has to be copied first, as is_slash() depends on it for the backslash.
        url_.scheme = base_->scheme;
        if (is_slash()) {
            go(State::relative_slash);
            return {};
        }
        copy_authority_from_base();
        url_.path = base_->path;
        url_.query = base_->query;
        // "?x" keeps the base's path and replaces its query, "#x" keeps both, and empty input
        // gives the base without its fragment.
        if (c_ == '?') {
            start_query();
        } else if (c_ == '#') {
            start_fragment();
        } else if (c_ != end_of_file) {
            // Any other input replaces the last segment: "c" against a base path of /a/b gives
            // /a/c, and the base's query goes.
            url_.query.reset();
            shorten_path();
            go_back(State::path);
        }
        return {};
    }

    // The input began with one slash. With a second one, as in "//h/p", a new authority follows;
    // with "/p" the base's authority stays, and the path starts empty because the base's was not
    // copied.
    Unit relative_slash_state() {
        if (url_.is_special() && (c_ == '/' || c_ == '\\')) {
            go(State::special_authority_ignore_slashes);
        } else if (c_ == '/') {
            go(State::authority);
        } else {
            copy_authority_from_base();
            go_back(State::path);
        }
        return {};
    }

    Unit special_authority_slashes_state() {
        if (c_ == '/' && remaining_starts_with('/')) {
            go(State::special_authority_ignore_slashes);
            ++pointer_;
        } else {
            go_back(State::special_authority_ignore_slashes);
        }
        return {};
    }

    Unit special_authority_ignore_slashes_state() {
        if (c_ != '/' && c_ != '\\') go_back(State::authority);
        return {};
    }

    // Whether the text is credentials or a host shows only at an "@" or at the end of the
    // authority, so it is collected in the buffer until then.
    Unit authority_state() {
        if (c_ == '@') {
            // Only the last "@" ends the credentials; earlier ones belong to them.
            if (at_sign_seen_) buffer_.insert(0, U"%40");
            at_sign_seen_ = true;
            // For "a@b@h" the username is "a" after the first "@" and "a%40b" after the second.
            // The inserted "%40" is not escaped again, as "%" is not in the userinfo set.
            for (char32_t code_point : buffer_) {
                // The first ":" separates name and password and is dropped; later ones are part of
                // the password, so "u:p:q@h" has the password "p%3Aq".
                if (code_point == ':' && !password_token_seen_) {
                    password_token_seen_ = true;
                    continue;
                }
                append_percent_encoded(password_token_seen_ ? url_.password : url_.username, code_point,
                                       EncodeSet::userinfo);
            }
            buffer_.clear();
        } else if (is_end_of_authority()) {
            if (at_sign_seen_ && buffer_.empty()) return fail("credentials without a host");
            pointer_ -= static_cast<std::ptrdiff_t>(buffer_.size()) + 1;
            buffer_.clear();
            go(State::host);
        } else {
            buffer_.push_back(c_);
        }
        return {};
    }

    Unit host_state() {
        // Colons inside brackets belong to an IPv6 address, so in "[::1]:80" only the last one
        // starts the port.
        if (c_ == ':' && !inside_brackets_) {
            if (buffer_.empty()) return fail("empty host");
            TRY(url_.host, parse_host(buffer_, !url_.is_special()));
            buffer_.clear();
            go(State::port);
        } else if (is_end_of_authority()) {
            // Leaves the delimiter for path_start_state(), which decides by it.
            --pointer_;
            // Other schemes may have an empty host, which is stored as empty text and not as a
            // missing host.
            if (url_.is_special() && buffer_.empty()) return fail("empty host");
            TRY(url_.host, parse_host(buffer_, !url_.is_special()));
            buffer_.clear();
            go(State::path_start);
        } else {
            if (c_ == '[') inside_brackets_ = true;
            if (c_ == ']') inside_brackets_ = false;
            buffer_.push_back(c_);
        }
        return {};
    }

    Unit port_state() {
        if (is_ascii_digit(c_)) {
            buffer_.push_back(c_);
            return {};
        }
        if (!is_end_of_authority()) return fail("invalid port");
        if (!buffer_.empty()) {
            uint32_t port = 0;
            for (char32_t digit : buffer_) {
                port = port * 10 + (digit - '0');
                // Checked after each digit, so the number cannot overflow however many digits
                // there are. Leading zeros do no harm: "00080" is 80.
                if (port > 65535) return fail("port out of range");
            }
            url_.port = static_cast<uint16_t>(port);
            if (url_.port == default_port(url_.scheme)) url_.port.reset();
            buffer_.clear();
        }
        go_back(State::path_start);
        return {};
    }

    Unit file_state() {
        url_.scheme = "file";
        url_.host = "";
        if (c_ == '/' || c_ == '\\') {
            go(State::file_slash);
        } else if (base_ && base_->scheme == "file") {
            url_.host = base_->host;
            url_.path = base_->path;
            url_.query = base_->query;
            if (c_ == '?') {
                start_query();
            } else if (c_ == '#') {
                start_fragment();
            } else if (c_ != end_of_file) {
                url_.query.reset();
                if (!starts_with_windows_drive_letter(from_pointer())) shorten_path();
                else url_.path.clear();
                go_back(State::path);
            }
        } else {
            go_back(State::path);
        }
        return {};
    }

    Unit file_slash_state() {
        if (c_ == '/' || c_ == '\\') {
            go(State::file_host);
            return {};
        }
        if (base_ && base_->scheme == "file") {
            url_.host = base_->host;
            if (!starts_with_windows_drive_letter(from_pointer()) && !base_->path.empty() &&
                is_normalized_windows_drive_letter(base_->path[0]))
                url_.path.push_back(base_->path[0]);
        }
        go_back(State::path);
        return {};
    }

    Unit file_host_state() {
        // File URLs skip the authority and port states, so the whole text is the host, and "h:80"
        // fails in parse_host() on its colon.
        if (!(c_ == end_of_file || c_ == '/' || c_ == '\\' || c_ == '?' || c_ == '#')) {
            buffer_.push_back(c_);
            return {};
        }
        // The delimiter is read again in whichever state follows.
        --pointer_;
        if (is_windows_drive_letter(buffer_)) {
            // "file://C:/" names a drive, not a host: the buffer goes on as the first segment.
            go(State::path);
        } else if (buffer_.empty()) {
            url_.host = "";
            go(State::path_start);
        } else {
            TRY(auto host, parse_host(buffer_, !url_.is_special()));
            url_.host = host == "localhost" ? "" : host;
            buffer_.clear();
            go(State::path_start);
        }
        return {};
    }

    Unit path_start_state() {
        if (url_.is_special()) {
            state_ = State::path;
            if (c_ != '/' && c_ != '\\') --pointer_;
        } else if (c_ == '?') {
            start_query();
        } else if (c_ == '#') {
            start_fragment();
        } else if (c_ != end_of_file) {
            state_ = State::path;
            // A leading slash is consumed, since path_string() writes one before each segment;
            // other code points belong to the first segment.
            if (c_ != '/') --pointer_;
        }
        return {};
    }

    Unit path_state() {
        // Code points are encoded as they come in; the rest of this state runs once per segment,
        // at its end.
        if (!(c_ == end_of_file || is_slash() || c_ == '?' || c_ == '#')) {
            append_percent_encoded(segment_, c_, EncodeSet::path);
            return {};
        }
        // The file host state may leave a drive letter in the buffer for the first segment.
        if (!buffer_.empty()) {
            segment_ = ascii_text(buffer_) + segment_;
            buffer_.clear();
        }
        // Widened only to suit the dot and drive tests. Encoding leaves dots and "%2e" as they
        // were, so both forms can still be recognised.
        const std::u32string segment = decode_utf8(segment_);
        if (is_double_dot_segment(segment)) {
            shorten_path();
            // With no slash after it, a dot segment still names a directory, so an empty segment
            // keeps the final slash: /a/b/.. gives /a/, while /a/b/../c gives /a/c.
            if (!is_slash()) url_.path.emplace_back();
        } else if (is_single_dot_segment(segment)) {
            if (!is_slash()) url_.path.emplace_back();
        } else {
            // "C|" as the first segment is stored as "C:", the form that shorten_path() looks for.
            if (url_.scheme == "file" && url_.path.empty() && is_windows_drive_letter(segment))
                segment_[1] = ':';
            url_.path.push_back(segment_);
        }
        segment_.clear();
        // After a slash neither test matches, and the state stays on for the next segment.
        if (c_ == '?') start_query();
        if (c_ == '#') start_fragment();
        return {};
    }

    Unit opaque_path_state() {
        if (c_ == '?') {
            start_query();
        } else if (c_ == '#') {
            start_fragment();
        } else if (c_ == ' ') {
            // A space just before the query or fragment would be lost to trimming on a reparse.
            const bool before_query_or_fragment = remaining_starts_with('?') || remaining_starts_with('#');
            *url_.opaque_path += before_query_or_fragment ? "%20" : " ";
        } else if (c_ != end_of_file) {
            // Only controls and non-ASCII are escaped here; slashes and dots have no special
            // meaning in an opaque path.
            append_percent_encoded(*url_.opaque_path, c_, EncodeSet::c0_control);
        }
        return {};
    }

    Unit query_state() {
        // Collected first and encoded in one go. Special schemes also escape the apostrophe.
        if (c_ == '#' || c_ == end_of_file) {
            *url_.query += percent_encode(buffer_, url_.is_special() ? EncodeSet::special_query : EncodeSet::query);
            buffer_.clear();
            if (c_ == '#') start_fragment();
        } else {
            buffer_.push_back(c_);
        }
        return {};
    }

    // Nothing ends a fragment but the end of the input, so a further "#" or "?" is part of it.
    Unit fragment_state() {
        if (c_ != end_of_file) append_percent_encoded(*url_.fragment, c_, EncodeSet::fragment);
        return {};
    }

    std::u32string input_;
    const Url* base_;
    Url url_;
    State state_ = State::scheme_start;
    std::ptrdiff_t pointer_ = 0;
    char32_t c_ = end_of_file;
    std::u32string buffer_;  // scheme, credentials, host, port and query code points
    std::string segment_;    // the path segment being read, already percent-encoded
    // The three flags are never reset, as a parse reads at most one authority.
    bool at_sign_seen_ = false;
    bool inside_brackets_ = false;
    bool password_token_seen_ = false;
};

}  // namespace

// Each call has its own Parser, so calls share no state, and the result holds copies of what it
// took from the base.
Result<Url> parse(std::string_view input, const Url* base) { return Parser(input, base).run(); }

}  // namespace vell::url
