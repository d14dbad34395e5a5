/*
 * Answers the CRM commands: check the arguments, sign in, send the requests, shape the reply.
 * Identifiers go into JSON parameters and, for segment members, straight into a query string, so
 * the checks have to stay ahead of the requests. Commands that call a single procedure pass its
 * one-row answer through, while the segment view joins a name from one request with members from
 * another.
 */
#include "tamo/tamo_commands.h"

#include "tamo/crm_checks.h"
#include "tamo/tamo_session.h"
#include "runner/unicode_text.h"

namespace vell::tamo {

namespace {

const std::string crm = "crm";

// An absent text is still sent, as JSON null; an empty text stays an empty text.
shell::Json text_or_null(const std::optional<std::string>& text) {
    return text ? shell::Json(*text) : shell::Json(nullptr);
}

// Sizes can be compared first because ASCII folding never changes the length. Dashes count as
// characters, so two spellings of an id with different dashes do not match.
bool same_ignoring_ascii_case(const std::string& a, const std::string& b) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// The name of the first listed segment whose id matches; null when none does or it has none.
shell::Json segment_name(const shell::Json& tree, const std::string& id) {
    if (!tree.is_array()) return nullptr;
    for (const shell::Json& segment : tree) {
        if (!segment.is_object()) continue;
        auto segment_id = segment.find("id");
        if (segment_id == segment.end() || !segment_id->is_string()) continue;
        // is_uuid admits both letter cases, so the id asked for may differ in case from the listed
        // one.
        if (!same_ignoring_ascii_case(segment_id->get<std::string>(), id)) continue;
        auto name = segment.find("name");
        return name == segment.end() ? shell::Json(nullptr) : *name;
    }
    return nullptr;
}

// `row_contact_id` of every member row, a null included; rows without one add nothing.
shell::Json member_ids(const shell::Json& rows) {
    shell::Json members = shell::Json::array();
    if (!rows.is_array()) return members;
    for (const shell::Json& row : rows) {
        if (!row.is_object()) continue;
        auto contact_id = row.find("contact_id");
        if (contact_id != row.end()) members.push_back(*contact_id);
    }
    return members;
}

}  // namespace

shell::Result<shell::Json> tamo_contact(std::string company, std::string id) {
    if (!is_uuid(company) || !is_uuid(id)) return shell::fail("not a contact id");
    TRY(TamoSession session, tamo_sign_in());
    return tamo_rpc_one(session, "card_of", crm, {{"p_company_id", company}, {"p_contact_id", id}});
}

shell::Result<shell::Json> tamo_segment(std::string company, std::string id) {
    if (!is_uuid(company) || !is_uuid(id)) return shell::fail("not a segment id");
    TRY(TamoSession session, tamo_sign_in());
    TRY(shell::Json tree, tamo_rpc(session, "segment_tree", crm, {{"p_company_id", company}}));
    // An unknown segment only gives a null name; its members are still requested.
    shell::Json name = segment_name(tree, id);
    // Both ids passed is_uuid and hold only hexadecimal digits and dashes, so neither can add a
    // parameter to this query. It asks only for rows whose left_at is null, 500 at most.
    TRY(shell::Json rows, tamo_get(session, crm, "segment_members",
                                   "select=contact_id&company_id=eq." + company + "&segment_id=eq." + id +
                                       "&left_at=is.null&limit=500"));
    return shell::Json{{"members", member_ids(rows)}, {"name", std::move(name)}};
}

shell::Result<shell::Json> tamo_join_segment(std::string company, std::string segment, std::string contact) {
    if (!is_uuid(company) || !is_uuid(segment) || !is_uuid(contact)) return shell::fail("not a segment or contact id");
    TRY(TamoSession session, tamo_sign_in());
    return tamo_rpc_one(session, "join_segment", crm,
                        {{"p_added_by", nullptr},
                         {"p_company_id", company},
                         {"p_contact_id", contact},
                         {"p_note", nullptr},
                         {"p_segment_id", segment}});
}

shell::Result<shell::Json> tamo_log_activity(std::string company, std::string contact, std::string subject,
                                             std::optional<std::string> body, std::optional<std::string> link,
                                             std::string source_ref, std::optional<shell::Json> payload) {
    // A JSON null counts as no payload; without this step is_bad_payload would refuse it for not
    // being an object.
    if (payload && payload->is_null()) payload.reset();
    if (!is_uuid(company) || !is_uuid(contact)) return shell::fail("not a contact id");
    // Trimming comes first so that a blank subject is found empty and the limit counts only the
    // characters that are sent. The body below is checked and sent untrimmed.
    std::string trimmed(trim_white_space(subject));
    if (trimmed.empty() || !is_clean_text(trimmed, subject_limit)) return shell::fail("not a subject");
    if (body && !is_clean_text(*body, body_limit)) return shell::fail("not a body");
    if (is_bad_link(link)) return shell::fail("not a link");
    // The empty case needs its own test, since is_source_ref is true for a text with no
    // characters. A reference of exactly 120 bytes passes.
    if (source_ref.empty() || source_ref.size() > source_ref_limit || !is_source_ref(source_ref))
        return shell::fail("not a reference");
    if (is_bad_payload(payload)) return shell::fail("not a payload");

    TRY(TamoSession session, tamo_sign_in());
    // The kind and the source are fixed here; a caller cannot choose them.
    return tamo_rpc_one(session, "log_activity", crm,
                        {{"p_body", text_or_null(body)},
                         {"p_company_id", company},
                         {"p_contact_id", contact},
                         {"p_kind", "note"},
                         {"p_link", text_or_null(link)},
                         {"p_payload", payload ? *payload : shell::Json(nullptr)},
                         {"p_source", "vell"},
                         {"p_source_ref", source_ref},
                         {"p_subject", trimmed}});
}

bool tamo_open_app(std::string) { return false; }

}  // namespace vell::tamo
