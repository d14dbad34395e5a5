#include "windows/layout_form.h"

#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "shell/json.h"
#include "shell/json_depth.h"

namespace vell {
namespace {

// Writing: an insertion-ordered object gives the fixed member order, and the JSON writer
// already gives shortest round-trip numbers with ".0" on whole ones and null for non-finite
// values.
shell::OrderedJson number_or_null(const std::optional<double>& value) {
    if (!value || !std::isfinite(*value)) return nullptr;
    return *value;
}

shell::OrderedJson entry_json(const Saved& entry) {
    shell::OrderedJson json = shell::OrderedJson::object();
    json["label"] = entry.label;
    json["thread"] = entry.thread ? shell::OrderedJson(*entry.thread) : shell::OrderedJson(nullptr);
    json["x"] = number_or_null(entry.x);
    json["y"] = number_or_null(entry.y);
    json["width"] = number_or_null(entry.width);
    json["height"] = number_or_null(entry.height);
    return json;
}

// Reading: the JSON reader would keep only one of two equal member names, so the text is read
// into a tree that keeps every member, and duplicates are judged where they matter.
struct Node {
    enum class Kind { Null, Boolean, Number, Text, Array, Object };
    Kind kind = Kind::Null;
    double number = 0;
    std::string text;
    std::vector<Node> elements;
    std::vector<std::pair<std::string, Node>> members;
};

class TreeReader final : public nlohmann::json_sax<shell::Json> {
public:
    Node root;

    bool null() override { return add(Node{}); }
    bool boolean(bool) override { return add(Node{.kind = Node::Kind::Boolean}); }
    bool number_integer(number_integer_t value) override { return add(number(static_cast<double>(value))); }
    bool number_unsigned(number_unsigned_t value) override { return add(number(static_cast<double>(value))); }
    bool number_float(number_float_t value, const string_t&) override { return add(number(value)); }
    bool string(string_t& value) override { return add(Node{.kind = Node::Kind::Text, .text = value}); }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override { return open(Node::Kind::Object); }
    bool key(string_t& value) override {
        key_ = value;
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Node::Kind::Array); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    static Node number(double value) { return Node{.kind = Node::Kind::Number, .number = value}; }

    Node* place(Node node) {
        if (open_.empty()) {
            root = std::move(node);
            return &root;
        }
        Node& parent = *open_.back();
        if (parent.kind == Node::Kind::Array) {
            parent.elements.push_back(std::move(node));
            return &parent.elements.back();
        }
        parent.members.emplace_back(std::move(key_), std::move(node));
        return &parent.members.back().second;
    }
    bool add(Node node) {
        place(std::move(node));
        return true;
    }
    bool open(Node::Kind kind) {
        // The tree is freed recursively; a file nested deeper than any layout could need is
        // refused rather than allowed to exhaust the stack.
        if (open_.size() >= max_depth) return false;
        open_.push_back(place(Node{.kind = kind}));
        return true;
    }
    bool close() {
        open_.pop_back();
        return true;
    }

    static constexpr std::size_t max_depth = 1000;
    // Only the innermost open container can grow, so pointers to the ones around it stay valid.
    std::vector<Node*> open_;
    std::string key_;
};


using Members = std::vector<std::pair<std::string, Node>>;

// The member with this name, refusing a second one; none when absent.
shell::Result<const Node*> single_member(const Members& members, const std::string& name) {
    const Node* found = nullptr;
    for (const auto& [key, value] : members) {
        if (key != name) continue;
        if (found) return shell::fail("\"" + name + "\" given twice");
        found = &value;
    }
    return found;
}

shell::Result<std::optional<std::string>> optional_text(const Node* node, const char* what) {
    if (!node || node->kind == Node::Kind::Null) return std::optional<std::string>{};
    if (node->kind != Node::Kind::Text) return shell::fail(std::string(what) + " is not a text");
    return std::optional<std::string>(node->text);
}

shell::Result<std::optional<double>> optional_number(const Node* node, const char* what) {
    if (!node || node->kind == Node::Kind::Null) return std::optional<double>{};
    if (node->kind != Node::Kind::Number) return shell::fail(std::string(what) + " is not a number");
    return std::optional<double>(node->number);
}

constexpr const char* entry_members[] = {"label", "thread", "x", "y", "width", "height"};

// An entry's six values in their fixed order, from either form; absent ones are null.
shell::Result<Saved> read_entry(const Node& node) {
    std::array<const Node*, 6> values{};
    if (node.kind == Node::Kind::Object) {
        for (std::size_t i = 0; i < values.size(); ++i) {
            TRY(values[i], single_member(node.members, entry_members[i]));
        }
    } else if (node.kind == Node::Kind::Array && node.elements.size() == values.size()) {
        for (std::size_t i = 0; i < values.size(); ++i) values[i] = &node.elements[i];
    } else {
        return shell::fail("an entry is not an object or an array of six");
    }
    if (!values[0] || values[0]->kind != Node::Kind::Text) return shell::fail("an entry has no label");
    Saved entry{.label = values[0]->text};
    TRY(entry.thread, optional_text(values[1], "thread"));
    TRY(entry.x, optional_number(values[2], "x"));
    TRY(entry.y, optional_number(values[3], "y"));
    TRY(entry.width, optional_number(values[4], "width"));
    TRY(entry.height, optional_number(values[5], "height"));
    return entry;
}

shell::Result<Layout> read_layout(const Node* open, const Node* last) {
    if (!open || open->kind != Node::Kind::Array) return shell::fail("\"open\" is not a list of entries");
    Layout layout;
    for (const Node& element : open->elements) {
        TRY(Saved entry, read_entry(element));
        layout.open.push_back(std::move(entry));
    }
    if (last && last->kind != Node::Kind::Null) {
        TRY(layout.last, read_entry(*last));
    }
    return layout;
}

}  // namespace

std::string layout_text(const Layout& layout) {
    shell::OrderedJson root = shell::OrderedJson::object();
    root["open"] = shell::OrderedJson::array();
    for (const Saved& entry : layout.open) root["open"].push_back(entry_json(entry));
    root["last"] = layout.last ? entry_json(*layout.last) : shell::OrderedJson(nullptr);
    // Texts reach the layout as JSON strings and so are valid UTF-8; replacing instead of
    // throwing keeps a save from ever failing on one.
    return root.dump(2, ' ', false, shell::OrderedJson::error_handler_t::replace);
}

shell::Result<Layout> parse_layout(std::string_view bytes) {
    // The reader would skip a byte-order mark, which is not white space.
    if (bytes.starts_with("\xEF\xBB\xBF")) return shell::fail("not a window layout: byte-order mark");
    // The tree below is freed recursively; a hostile file must not nest past the bound.
    if (auto at = shell::json_too_deep_at(bytes)) return shell::fail("not a window layout: " + shell::json_too_deep_text(*at));
    TreeReader reader;
    if (!shell::Json::sax_parse(bytes, &reader)) return shell::fail("not a window layout: not one JSON value");
    const Node& root = reader.root;
    if (root.kind == Node::Kind::Object) {
        TRY(const Node* open, single_member(root.members, "open"));
        TRY(const Node* last, single_member(root.members, "last"));
        return read_layout(open, last);
    }
    if (root.kind == Node::Kind::Array && root.elements.size() == 2) {
        return read_layout(&root.elements[0], &root.elements[1]);
    }
    return shell::fail("not a window layout: the root is not an object or an array of two");
}

}  // namespace vell
