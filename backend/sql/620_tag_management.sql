-- Newer: tags the owner keeps (pinned, hidden, kind, confidentiality).
alter table tags add column pinned boolean not null default false;
alter table tags add column hidden boolean not null default false;
alter table tags add column kind text not null default 'general'
  check (kind in ('organisation', 'project', 'person', 'general'));
alter table tags add column kind_by_owner boolean not null default false;
alter table tags add column confidentiality text not null default 'internal'
  check (confidentiality in ('public', 'internal', 'confidential', 'strictly_confidential'));

create function app.tag_kind_chosen() returns trigger language plpgsql as $$
begin
  if new.kind is distinct from old.kind and not app.is_service() then new.kind_by_owner := true; end if;
  new.id := old.id; new.family_id := old.family_id;
  return new;
end $$;
create trigger tag_kind_chosen before update on tags for each row execute function app.tag_kind_chosen();
