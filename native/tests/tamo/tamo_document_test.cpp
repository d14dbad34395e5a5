#include "tamo/tamo_document.h"

#include <gtest/gtest.h>

#include "crm_stand_in.h"

namespace vell::tamo {
namespace {

using testing::CrmStandIn;
using testing::DeviceWithKeys;
using testing::Reply;
using Lines = std::vector<std::string>;

const std::string id = "0D0D0D0D-0000-4000-8000-00000000000F";  // upper case, sent unchanged
const std::string company = "0a0a0a0a-0000-4000-8000-00000000000c";
const std::string contact = "0b0b0b0b-0000-4000-8000-00000000000d";

// The expected requests are written as method, space and full target. They are compared as exact
// text, so a changed query parameter or a changed parameter order fails the tests.
const std::string sign_in = "POST /auth/v1/token?grant_type=password";
// Both reads of the document send this same target, so only their position in the sequence tells
// them apart.
const std::string document_read = "GET /rest/v1/documents?select=*&id=eq." + id + "&limit=1";
const std::string contact_read = "GET /rest/v1/contacts?select=name&id=eq." + contact + "&limit=1";
const std::string quote_status = "POST /rest/v1/rpc/quote_statuses";
const std::string deal = "POST /rest/v1/rpc/deal_of_document";
const std::string attachments_read = "GET /rest/v1/attachments?select=file_name,mime_type,storage_path"
                                     "&entity_type=eq.document&entity_id=eq." + id + "&order=created_at";

// The outer braces make a list holding one object, the shape of a table read. One pair of braces
// fewer would give a bare object, which tamo_document refuses as a first read.
shell::Json document_row() {
    return {{{"id", id}, {"title", "Q-1"}, {"contact_id", contact}, {"doc_type", "sale_quote"}, {"company_id", company}}};
}

// Reply to the second read. The null due_date is there on purpose, to show that a null detail does
// not reach the answer.
shell::Json detail_row() {
    return {{{"id", id}, {"doc_type", "sale_quote"}, {"sent_at", "2026-12-01"}, {"due_date", nullptr},
             {"accepted_at", "2026-12-02"}, {"company_id", company}, {"accepted_by", "Ann"}}};
}

class CrmDocument : public ::testing::Test {
protected:
    CrmStandIn crm;
    DeviceWithKeys device{DeviceWithKeys::crm_keys(crm.url())};

    // Queues one reply for each of the two reads. Setting replies again for the same request
    // replaces the earlier ones, which is how tests change a single step after answer_everything.
    void answer_documents(shell::Json first, shell::Json second) {
        // Replies are registered by method and path without the query, although the recorded
        // sequence does contain the query.
        crm.answer("GET /rest/v1/documents", std::vector<Reply>{{200, first.dump()}, {200, second.dump()}});
    }
    void answer_everything() {
        answer_documents(document_row(), detail_row());
        crm.answer_json("GET /rest/v1/contacts", {{{"name", "Ann Lee"}}});
        crm.answer_json("POST /rest/v1/rpc/quote_statuses", {{{"document_id", id}, {"quote_status", "accepted"}}});
        crm.answer_json("POST /rest/v1/rpc/deal_of_document", {{"title", "Big deal"}, {"id", "d1"}});
        // Neither type says PDF, so the second entry must be picked by its name, in spite of the
        // capitals. Its path starts with two slashes, which have to be gone in the signing
        // request: "//docs/q.pdf" becomes "docs/q.pdf".
        crm.answer_json("GET /rest/v1/attachments",
                        {{{"file_name", "notes.txt"}, {"mime_type", "text/plain"}, {"storage_path", "docs/notes.txt"}},
                         {{"file_name", "QUOTE.PDF"}, {"mime_type", "application/octet-stream"}, {"storage_path", "//docs/q.pdf"}}});
    }
};

TEST_F(CrmDocument, AssemblesTheDocumentFromEightRequests) {
    answer_everything();
    auto answer = tamo_document(id, "sale");
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(crm.sequence(), (Lines{sign_in, document_read, contact_read, document_read, quote_status, deal,
                                     attachments_read, "POST /storage/v1/object/sign/attachments/docs/q.pdf"}));
    // Comparing the whole text also proves that nothing extra is answered: due_date is absent.
    // Title and contact_id come from the first row, sent_at, accepted_at and accepted_by from the
    // detail row, and contact_name and quote_status from their own requests. Keys appear in
    // alphabetical order because the JSON library sorts them.
    EXPECT_EQ(answer->dump(),
              R"({"deal":{"id":"d1","title":"Big deal"},"document":{"accepted_at":"2026-12-02","accepted_by":"Ann",)"
              R"("company_id":")" + company + R"(","contact_id":")" + contact + R"(","contact_name":"Ann Lee",)"
              R"("doc_type":"sale_quote","id":")" + id + R"(","quote_status":"accepted","sent_at":"2026-12-01",)"
              R"("title":"Q-1"},"has_attachment":true,"pdf_url":")" + crm.url() +
              R"(/storage/v1/object/sign/attachments/docs/q.pdf?token=signed"})");

    // The indexes follow the sequence above: 0 is the sign-in, 1 the first document read, 2 the
    // contact, 4 the quote status, 5 the deal, 6 the attachments and 7 the signing.
    auto seen = crm.requests();
    EXPECT_EQ(seen[1].header("Accept-Profile"), "public");
    EXPECT_EQ(seen[2].header("Accept-Profile"), "public");
    EXPECT_EQ(seen[4].own_header_names(), (Lines{"apikey", "Authorization", "Content-Type"}));  // no schema
    EXPECT_EQ(seen[4].body, R"({"p_document_ids":[")" + id + R"("]})");
    EXPECT_EQ(seen[5].header("Content-Profile"), "crm");
    EXPECT_EQ(seen[5].body, R"({"p_company_id":")" + company + R"(","p_document_id":")" + id + R"("})");
    EXPECT_EQ(seen[6].header("Accept-Profile"), "public");
    EXPECT_EQ(seen[7].own_header_names(), (Lines{"apikey", "Authorization", "Content-Type"}));
    EXPECT_EQ(seen[7].header("Authorization"), "Bearer token-1");
    EXPECT_EQ(seen[7].body, R"({"expiresIn":600})");
}

TEST_F(CrmDocument, ArgumentsAreCheckedFirst) {
    // Takes the place of the fixture's keys for this test, so the third call below finds none.
    DeviceWithKeys no_keys(shell::Json::object());
    // Both arguments are wrong here, and the id is the one reported. The next two calls each mend
    // one thing, which fixes the order of the checks: id, side, keys.
    EXPECT_EQ(tamo_document("nope", "Sale").error(), "not a document id");
    EXPECT_EQ(tamo_document(id, "Sale").error(), "not a document side");
    EXPECT_EQ(tamo_document(id, "purchase").error(), "no Tamo keys on this device");
    EXPECT_TRUE(crm.requests().empty());
}

// Without a first row there is nothing to answer, so here a failure ends the call with an error.
// Four kinds are tried: a refusal, an empty list, an object in place of a list, and broken JSON.
TEST_F(CrmDocument, OnlyTheFirstReadDecides) {
    crm.answer("GET /rest/v1/documents", Reply{401, R"({"code":"PGRST301"})"});
    EXPECT_EQ(tamo_document(id, "sale").error(), "tamo 401 PGRST301");
    crm.answer_json("GET /rest/v1/documents", shell::Json::array());
    EXPECT_EQ(tamo_document(id, "sale").error(), "document not readable");
    crm.answer_json("GET /rest/v1/documents", {{"id", id}});
    EXPECT_EQ(tamo_document(id, "sale").error(), "document not readable");
    // The JSON library's own message is passed on as the error. Only its start is compared, as the
    // rest describes the position and cause.
    crm.answer("GET /rest/v1/documents", Reply{200, "{"});
    EXPECT_TRUE(tamo_document(id, "sale").error().starts_with("[json.exception.parse_error"));
}

// Once the first row is read, a refused contact, status, deal or attachment request costs only its
// own part of the answer. The detail fields still arrive, as sent_at shows.
TEST_F(CrmDocument, EveryLaterFailureIsPassedOver) {
    answer_everything();
    crm.answer("GET /rest/v1/contacts", Reply{500, "{}"});
    crm.answer("POST /rest/v1/rpc/quote_statuses", Reply{404, R"({"code":"PGRST202"})"});
    crm.answer("POST /rest/v1/rpc/deal_of_document", Reply{500, "{}"});
    crm.answer("GET /rest/v1/attachments", Reply{403, "{}"});
    auto answer = tamo_document(id, "sale");
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ((*answer)["deal"], nullptr);
    EXPECT_FALSE((*answer)["document"].contains("contact_name"));
    EXPECT_FALSE((*answer)["document"].contains("quote_status"));
    EXPECT_EQ((*answer)["document"]["sent_at"], "2026-12-01");
    EXPECT_EQ((*answer)["has_attachment"], false);
    EXPECT_EQ((*answer)["pdf_url"], nullptr);
    EXPECT_EQ(crm.sequence().size(), 7u);  // no signing without attachments
}

// The first row also holds a doc_type and a company_id, yet neither follow-up request is sent.
// Both therefore depend on the detail row, while the contact lookup uses the first row and still
// succeeds.
TEST_F(CrmDocument, AFailedDetailReadAsksForNoStatusAndNoDeal) {
    answer_everything();
    crm.answer("GET /rest/v1/documents", std::vector<Reply>{{200, document_row().dump()}, {500, "{}"}});
    auto answer = tamo_document(id, "sale");
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ((*answer)["document"]["contact_name"], "Ann Lee");
    EXPECT_FALSE((*answer)["document"].contains("quote_status"));
    EXPECT_EQ((*answer)["deal"], nullptr);
    EXPECT_EQ(crm.sequence(), (Lines{sign_in, document_read, contact_read, document_read, attachments_read,
                                     "POST /storage/v1/object/sign/attachments/docs/q.pdf"}));
}

TEST_F(CrmDocument, WhatTheDetailAndContactRowsAdd) {
    answer_everything();
    shell::Json document = document_row();
    // With no contact id there is nobody to look up, so the contact request is left out.
    document[0]["contact_id"] = nullptr;
    shell::Json detail = detail_row();
    // The type is compared with exact case, so this spelling sends no quote status request. It
    // still replaces the first row's "sale_quote" in the answer.
    detail[0]["doc_type"] = "SALE_QUOTE";
    // A company id that is not a UUID stops the deal request before it is sent.
    detail[0]["company_id"] = "not-a-uuid";
    answer_documents(document, detail);
    auto answer = tamo_document(id, "sale");
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_FALSE((*answer)["document"].contains("contact_name"));
    EXPECT_EQ((*answer)["document"]["doc_type"], "SALE_QUOTE");
    EXPECT_FALSE((*answer)["document"].contains("due_date"));  // null in the detail row: not copied
    EXPECT_EQ(crm.sequence(), (Lines{sign_in, document_read, document_read, attachments_read,
                                     "POST /storage/v1/object/sign/attachments/docs/q.pdf"}));
}

// Three replies that succeed but hold unusual values. A null name is kept as null, a quote status
// that is a number is dropped, and a deal that comes as a list counts as no deal.
TEST_F(CrmDocument, ANullContactNameAQuoteStatusNumberAndADealList) {
    answer_everything();
    crm.answer_json("GET /rest/v1/contacts", {{{"name", nullptr}}});
    crm.answer_json("POST /rest/v1/rpc/quote_statuses", {{{"quote_status", 3}}});
    crm.answer_json("POST /rest/v1/rpc/deal_of_document", {{{"id", "d1"}}});
    auto answer = tamo_document(id, "sale");
    ASSERT_TRUE(answer) << answer.error();
    // Has to come before the next line: indexing a missing key of a non-const JSON object inserts
    // null, so the comparison alone would also pass without a contact_name.
    ASSERT_TRUE((*answer)["document"].contains("contact_name"));
    EXPECT_EQ((*answer)["document"]["contact_name"], nullptr);
    EXPECT_FALSE((*answer)["document"].contains("quote_status"));
    EXPECT_EQ((*answer)["deal"], nullptr);
}

TEST_F(CrmDocument, ChoosingAndSigningTheAttachment) {
    answer_everything();
    // Neither file is a PDF, so the first one is signed.
    crm.answer_json("GET /rest/v1/attachments", {{{"file_name", "a.txt"}, {"storage_path", "one"}},
                                                 {{"file_name", "b.doc"}, {"storage_path", "two"}}});
    auto first = tamo_document(id, "purchase");
    EXPECT_EQ(crm.sequence().back(), "POST /storage/v1/object/sign/attachments/one");
    EXPECT_EQ((*first)["pdf_url"], crm.url() + "/storage/v1/object/sign/attachments/one?token=signed");

    // The body holds a usable signedURL, but the status is 400, so the link must not be used. The
    // attachment itself still exists, hence has_attachment stays true.
    crm.answer("POST /storage/v1/object/sign/attachments/one", Reply{400, R"({"signedURL":"/x"})"});
    auto refused = tamo_document(id, "purchase");
    EXPECT_EQ((*refused)["has_attachment"], true);
    EXPECT_EQ((*refused)["pdf_url"], nullptr);

    // A successful status with the key spelled signedUrl gives no link, since the key is matched
    // by exact case.
    crm.answer_json("POST /storage/v1/object/sign/attachments/one", {{"signedUrl", "/x"}});
    EXPECT_EQ(tamo_document(id, "purchase")->at("pdf_url"), nullptr);

    // The entry is chosen by its name, but its path is a number. No signing is attempted, and the
    // attachments read remains the last request.
    crm.answer_json("GET /rest/v1/attachments", {{{"file_name", "a.pdf"}, {"storage_path", 5}}});
    auto no_path = tamo_document(id, "purchase");
    EXPECT_EQ((*no_path)["has_attachment"], true);
    EXPECT_EQ((*no_path)["pdf_url"], nullptr);
    EXPECT_EQ(crm.sequence().back(), attachments_read);
}

TEST_F(CrmDocument, AStoragePathNamesAnObjectOfTheBucketOnly) {
    answer_everything();
    // The leading slash is dropped and the inner one kept, while the other special characters are
    // percent-encoded: the space becomes %20, # becomes %23, ? becomes %3F, & becomes %26 and %
    // becomes %25. Left as they are, # or ? would end the path early and sign a different object.
    crm.answer_json("GET /rest/v1/attachments", {{{"file_name", "q.pdf"}, {"storage_path", "/docs/Q 1#?&%.pdf"}}});
    auto odd_name = tamo_document(id, "purchase");
    ASSERT_TRUE(odd_name) << odd_name.error();
    EXPECT_EQ(crm.requests().back().target, "/storage/v1/object/sign/attachments/docs/Q%201%23%3F%26%25.pdf");
    EXPECT_EQ((*odd_name)["pdf_url"],
              crm.url() + "/storage/v1/object/sign/attachments/docs/Q%201%23%3F%26%25.pdf?token=signed");

    // Dot segments in the middle, at the start and at the end. A URL parser would resolve them,
    // and the signing request could then leave the bucket's path. Such a path gets no link and no
    // request, though the attachment still counts as present.
    for (const char* path : {"docs/../../../rest/v1/rpc/quote_statuses", "./x.pdf", "docs/.."}) {
        crm.answer_json("GET /rest/v1/attachments", {{{"file_name", "q.pdf"}, {"storage_path", path}}});
        auto answer = tamo_document(id, "purchase");
        ASSERT_TRUE(answer) << answer.error();
        EXPECT_EQ((*answer)["has_attachment"], true) << path;
        EXPECT_EQ((*answer)["pdf_url"], nullptr) << path;
        EXPECT_EQ(crm.sequence().back(), attachments_read) << path;
    }
}

TEST(AttachmentChoice, PdfByTypeOrByNameElseTheFirst) {
    shell::Json by_name = {{{"file_name", "a.txt"}, {"mime_type", "text/plain"}},
                           {{"file_name", "QUOTE.PDF"}, {"mime_type", "application/octet-stream"}}};
    EXPECT_EQ(choose_attachment(by_name)["file_name"], "QUOTE.PDF");
    // A file_name that is a number is passed over without an error. Entry 1 then matches by its
    // type and wins over "x.pdf" at entry 2.
    shell::Json by_type = {{{"file_name", 3}}, {{"mime_type", "application/pdf"}}, {{"file_name", "x.pdf"}}};
    EXPECT_EQ(choose_attachment(by_type), by_type[1]);
    // Three near misses: a suffix cut short, a type in capitals and a name without the dot. The
    // type is matched by exact case, unlike the file name, so the choice falls back to entry 0.
    shell::Json neither = {{{"file_name", ".pd"}}, {{"mime_type", "application/PDF"}}, {{"file_name", "pdf"}}};
    EXPECT_EQ(choose_attachment(neither), neither[0]);
    shell::Json just_suffix = {{{"file_name", "x"}}, {{"file_name", ".pdf"}}};
    EXPECT_EQ(choose_attachment(just_suffix), just_suffix[1]);
}

TEST_F(CrmDocument, ADocumentThatIsAListIsAnsweredUnchanged) {
    answer_everything();
    // A list whose only row is itself the list [1,2]. It has no fields to merge into, so contact
    // name and details are left out, while the deal is still found through the detail row.
    answer_documents({{1, 2}}, detail_row());
    auto answer = tamo_document(id, "sale");
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ((*answer)["document"], (shell::Json{1, 2}));
    EXPECT_EQ((*answer)["deal"]["id"], "d1");
}

}  // namespace
}  // namespace vell::tamo
