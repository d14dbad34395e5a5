-- One company with a person and an organisation, a segment and one its account may not change, a deal, an invoice with its PDF
-- and a quote. The CRM account that may read it is made by the stand-in at start.
insert into public.companies (id, name) values ('c1000000-0000-4000-8000-000000000001', 'Maison Test SRL'),
  ('c1000000-0000-4000-8000-000000000002', 'Another company');
insert into public.contacts (id, company_id, name, is_company, organisation_id, email, phone, city, job_title, status, owner, linkedin_url) values
  ('c2000000-0000-4000-8000-000000000002', 'c1000000-0000-4000-8000-000000000001', 'Acme SA', true, null,
   'hello@acme.test', null, 'Namur', null, 'customer', 'Olivia', null),
  ('c2000000-0000-4000-8000-000000000001', 'c1000000-0000-4000-8000-000000000001', 'Jane Doe', false,
   'c2000000-0000-4000-8000-000000000002', 'jane@acme.test', '+32470000099', 'Namur', 'Buyer', 'lead', 'Olivia',
   'https://www.linkedin.com/in/jane-doe'),
  ('c2000000-0000-4000-8000-000000000003', 'c1000000-0000-4000-8000-000000000002', 'Not yours', false, null,
   null, null, null, null, null, null, null);
insert into crm.segments (id, company_id, name, locked) values
  ('c3000000-0000-4000-8000-000000000001', 'c1000000-0000-4000-8000-000000000001', 'Newsletter', false),
  ('c3000000-0000-4000-8000-000000000002', 'c1000000-0000-4000-8000-000000000001', 'Partners', true);
insert into crm.segment_members (company_id, segment_id, contact_id) values
  ('c1000000-0000-4000-8000-000000000001', 'c3000000-0000-4000-8000-000000000001', 'c2000000-0000-4000-8000-000000000002');
insert into crm.deals (id, company_id, contact_id, title, stage, amount, expected_on) values
  ('c4000000-0000-4000-8000-000000000001', 'c1000000-0000-4000-8000-000000000001', 'c2000000-0000-4000-8000-000000000001',
   'Office chairs', 'Proposal', 4200, '2027-01-31');
insert into public.documents (id, company_id, contact_id, number, doc_type, state, payment_state, document_date,
                              amount_total, amount_tax, sent_at, due_date, quote_status) values
  ('c5000000-0000-4000-8000-000000000001', 'c1000000-0000-4000-8000-000000000001', 'c2000000-0000-4000-8000-000000000001',
   'INV-2026-001', 'sale_invoice', 'posted', 'paid', '2026-12-01', 1210, 210, '2026-12-01T10:00:00Z', '2026-12-31', null),
  ('c5000000-0000-4000-8000-000000000002', 'c1000000-0000-4000-8000-000000000001', 'c2000000-0000-4000-8000-000000000001',
   'Q-2026-007', 'sale_quote', 'sent', null, '2026-12-10', 4200, 0, '2026-12-10T10:00:00Z', '2027-01-10', 'sent');
insert into crm.deal_documents (deal_id, document_id) values
  ('c4000000-0000-4000-8000-000000000001', 'c5000000-0000-4000-8000-000000000002');
insert into public.attachments (company_id, entity_type, entity_id, file_name, mime_type, storage_path) values
  ('c1000000-0000-4000-8000-000000000001', 'document', 'c5000000-0000-4000-8000-000000000001', 'INV-2026-001.pdf',
   'application/pdf', 'documents/c5000000-0000-4000-8000-000000000001/INV-2026-001.pdf');
