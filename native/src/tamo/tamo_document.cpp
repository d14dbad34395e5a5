/*
 * Builds the reply for one CRM document from a chain of requests that share a single session. The
 * first read supplies the row; the contact name and the detail fields are then written into that
 * row, while the deal and the signed attachment link are returned beside it. Helpers for the later
 * steps turn failures and unexpected shapes into an empty optional or a JSON null, which keeps
 * such a failure from ending the command. Ids and paths taken from CRM rows are checked or encoded
 * before they become part of another request.
 */
#include "tamo/tamo_document.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "net/json_text.h"
#include "tamo/crm_checks.h"
#include "tamo/tamo_session.h"

namespace vell::tamo {

namespace {

const std::string public_schema = "public";

constexpr std::array<const char*, 6> detail_fields = {"doc_type",    "sent_at",     "due_date",
                                                      "accepted_at", "accepted_by", "declined_at"};

using Additions = std::vector<std::pair<std::string, shell::Json>>;

// The first row of a non-empty list; none for anything else, a failure included.
std::optional<shell::Json> first_row(const shell::Result<shell::Json>& answer) {
    // The order of the tests matters: the list may be looked at only after the request succeeded,
    // and front needs an element.
    if (!answer || !answer->is_array() || answer->empty()) return std::nullopt;
    return answer->front();
}

// The result points into `value` and is good only while that value lives unchanged. Null means no
// object or no such member; a member that holds JSON null still gives a pointer.
const shell::Json* member(const shell::Json& value, const char* name) {
    if (!value.is_object()) return nullptr;
    auto found = value.find(name);
    return found == value.end() ? nullptr : &*found;
}

bool is_uuid_text(const shell::Json* value) {
    return value && value->is_string() && is_uuid(value->get_ref<const std::string&>());
}

// The id is inserted without escaping, so callers must have passed it through is_uuid.
std::string document_query(const std::string& id) { return "select=*&id=eq." + id + "&limit=1"; }

void add_contact_name(TamoSession& session, shell::Json& document) {
    const shell::Json* contact_id = member(document, "contact_id");
    // This id comes from a row and not from the checked arguments, so it is tested before it
    // enters the query.
    if (!is_uuid_text(contact_id)) return;
    auto row = first_row(tamo_get(session, public_schema, "contacts",
                                  "select=name&id=eq." + contact_id->get<std::string>() + "&limit=1"));
    if (!row) return;
    const shell::Json* name = member(*row, "name");
    if (name && document.is_object()) document["contact_name"] = *name;
}

// The procedure takes a list of ids; one is sent, so the first row is the answer. No schema is
// named for this call.
std::optional<std::string> quote_status_of(TamoSession& session, const std::string& id) {
    auto row = first_row(tamo_rpc(session, "quote_statuses", std::nullopt, {{"p_document_ids", shell::Json::array({id})}}));
    if (!row) return std::nullopt;
    const shell::Json* status = member(*row, "quote_status");
    if (!status || !status->is_string()) return std::nullopt;
    return status->get<std::string>();
}

shell::Json deal_of(TamoSession& session, const std::string& company_id, const std::string& id) {
    auto deal = tamo_rpc(session, "deal_of_document", "crm", {{"p_company_id", company_id}, {"p_document_id", id}});
    // Only an object counts as a deal; a failure, a list or a null all end as null.
    if (deal && deal->is_object()) return *deal;
    return nullptr;
}

// The detail fields, the quote status and the deal, from the second read of the document.
shell::Json add_details(TamoSession& session, const std::string& id, shell::Json& document) {
    auto detail = first_row(tamo_get(session, public_schema, "documents", document_query(id)));
    if (!detail) return nullptr;
    // Collected from the second read first and written into the document in one place below, where
    // a single test covers them all.
    Additions pending;
    for (const char* field : detail_fields) {
        const shell::Json* value = member(*detail, field);
        // A null is skipped so that it cannot overwrite what the first read put in the document.
        if (value && !value->is_null()) pending.emplace_back(field, *value);
    }
    const shell::Json* doc_type = member(*detail, "doc_type");
    // Only these two types cost the extra request for a quote status.
    if (doc_type && (*doc_type == "purchase_order" || *doc_type == "sale_quote"))
        if (auto status = quote_status_of(session, id)) pending.emplace_back("quote_status", *status);
    shell::Json deal = nullptr;
    const shell::Json* company_id = member(*detail, "company_id");
    if (is_uuid_text(company_id)) deal = deal_of(session, company_id->get<std::string>(), id);
    if (document.is_object())
        for (auto& [name, value] : pending) document[name] = std::move(value);
    return deal;
}

bool ends_with_pdf(const std::string& name) {
    // Unicode lower-casing maps only the ASCII letters to "p", "d" and "f", so comparing the
    // last four bytes ASCII-lower-cased is the same test; ".pdf" is itself longer than 3 bytes.
    if (name.size() < 4) return false;
    std::string tail = name.substr(name.size() - 4);
    for (char& c : tail)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // For "Offer.PDF" the tail ".PDF" has become ".pdf" and matches.
    return tail == ".pdf";
}

bool is_pdf(const shell::Json& row) {
    const shell::Json* mime_type = member(row, "mime_type");
    // The MIME type must match exactly; with another letter case or an added parameter the file
    // name decides.
    if (mime_type && *mime_type == "application/pdf") return true;
    const shell::Json* file_name = member(row, "file_name");
    return file_name && file_name->is_string() && ends_with_pdf(file_name->get_ref<const std::string&>());
}

bool is_unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// The storage path comes from the CRM's rows, so it must name an object of the bucket and
// nothing else: "?" or "#" would start a query or fragment, and "." or ".." segments would be
// resolved by URL parsing to another endpoint, reached with the user's token. Each segment is
// percent-encoded (the service decodes segments back to the object name); a path with a dot
// segment names no object and gets no link.
std::optional<std::string> object_path_in_url(std::string_view path) {
    std::string encoded;
    std::size_t start = 0;
    while (true) {
        // With no further slash, find gives npos, which min turns into the end of the path. "a
        // b/c.pdf" yields the segments "a b" and "c.pdf" and becomes "a%20b/c.pdf".
        std::size_t end = std::min(path.find('/', start), path.size());
        std::string_view segment = path.substr(start, end - start);
        // The whole raw segment is compared, so "a..b" passes. A segment written "%2e%2e" passes
        // too, but its "%" becomes "%25", so one decoding gives back the literal text and not
        // dots.
        if (segment == "." || segment == "..") return std::nullopt;
        // Unsigned, so that both halves of the byte index `digits` between 0 and 15: 0xC3 gives
        // "%C3".
        for (unsigned char c : segment) {
            if (is_unreserved(c)) {
                encoded += static_cast<char>(c);
            } else {
                static constexpr char digits[] = "0123456789ABCDEF";
                encoded += '%';
                encoded += digits[c >> 4];
                encoded += digits[c & 15];
            }
        }
        // The slash is added only when another segment follows. A path ending in "/" takes one
        // more round with an empty segment, so "a/" stays "a/".
        if (end == path.size()) return encoded;
        encoded += '/';
        start = end + 1;
    }
}

// Each failure on the way gives a null link instead of an error, so the document is still returned
// without one.
shell::Json signed_link(TamoSession& session, const shell::Json& attachment) {
    const shell::Json* storage_path = member(attachment, "storage_path");
    if (!storage_path || !storage_path->is_string()) return nullptr;
    std::string path = storage_path->get<std::string>();
    // The URL prefix already ends in "/", so leading slashes are dropped: "//a/b.pdf" becomes
    // "a/b.pdf". A path of slashes alone becomes empty.
    std::size_t start = path.find_first_not_of('/');
    path = start == std::string::npos ? "" : path.substr(start);
    std::optional<std::string> object = object_path_in_url(path);
    if (!object) return nullptr;
    net::Request request{"POST", session.keys.url + "/storage/v1/object/sign/attachments/" + *object,
                         tamo_auth_headers(session), net::compact_json({{"expiresIn", 600}})};
    request.headers.push_back({"Content-Type", "application/json"});
    auto response = session.client.send(request);
    if (!response) return nullptr;
    std::string text = response->text();
    if (!response->ok()) return nullptr;
    auto answer = net::parse_json(text);
    if (!answer) return nullptr;
    const shell::Json* url = member(*answer, "signedURL");
    if (!url || !url->is_string()) return nullptr;
    // The signed URL is taken as a path below the storage root, so the base address is put in
    // front to make a full link.
    return session.keys.url + "/storage/v1" + url->get<std::string>();
}

}  // namespace

// `rows` must not be empty, which the caller tests beforehand. The result refers into `rows`, so
// the list must outlive it. Among several PDFs the first in list order wins, which for the caller
// is the order of created_at.
const shell::Json& choose_attachment(const shell::Json& rows) {
    for (const shell::Json& row : rows)
        if (is_pdf(row)) return row;
    return rows.front();
}

shell::Result<shell::Json> fetch_tamo_document(const std::string& id, const std::string& kind) {
    // Both checks come before the sign-in, and the id is later inserted unescaped into several
    // queries.
    if (!is_uuid(id)) return shell::fail("not a document id");
    if (kind != "sale" && kind != "purchase") return shell::fail("not a document side");
    TRY(TamoSession session, tamo_sign_in());

    TRY(shell::Json rows, tamo_get(session, public_schema, "documents", document_query(id)));
    if (!rows.is_array() || rows.empty()) return shell::fail("document not readable");
    shell::Json document = rows.front();

    // Both steps edit `document` in place; only the deal comes back separately.
    add_contact_name(session, document);
    shell::Json deal = add_details(session, id, document);

    bool has_attachment = false;
    shell::Json pdf_url = nullptr;
    auto attachments = tamo_get(session, public_schema, "attachments",
                                "select=file_name,mime_type,storage_path&entity_type=eq.document&entity_id=eq." + id +
                                    "&order=created_at");
    if (attachments && attachments->is_array() && !attachments->empty()) {
        // Set before signing, so a reply can say that there is an attachment and still carry a
        // null pdf_url.
        has_attachment = true;
        pdf_url = signed_link(session, choose_attachment(*attachments));
    }
    return shell::Json{{"deal", std::move(deal)},
                       {"document", std::move(document)},
                       {"has_attachment", has_attachment},
                       {"pdf_url", std::move(pdf_url)}};
}

shell::Result<shell::Json> tamo_document(std::string id, std::string kind) { return fetch_tamo_document(id, kind); }

}  // namespace vell::tamo
