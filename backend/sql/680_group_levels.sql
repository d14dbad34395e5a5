-- Newer: a confidentiality level per group.
alter table conversations add column confidentiality text not null default 'internal'
  check (confidentiality in ('public', 'internal', 'confidential', 'strictly_confidential'));
