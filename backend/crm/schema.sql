-- The CRM stand-in for local runs: the tables and procedures the program's CRM client and the
-- relay call, in a database of its own (its tables named like the back end's would collide).
-- Requests run as `authenticated` with the CRM user's claims; every read and call is limited
-- to the companies that user belongs to.
create schema crm;
create schema crm_auth;
grant usage on schema crm, public to authenticated;

create table crm_auth.users (
  id uuid primary key default gen_random_uuid(),
  email text not null unique check (email = lower(email)),
  password_hash text not null
);
create table crm_auth.memberships (
  user_id uuid not null references crm_auth.users(id) on delete cascade,
  company_id uuid not null,
  primary key (user_id, company_id)
);

create function crm_auth.uid() returns uuid language sql stable as $$
  select nullif(coalesce(nullif(current_setting('request.jwt.claims', true), ''), '{}')::jsonb ->> 'sub', '')::uuid
$$;
create function crm_auth.may(company uuid) returns boolean
language sql stable security definer set search_path = crm_auth, pg_temp as $$
  select exists (select 1 from crm_auth.memberships where user_id = crm_auth.uid() and company_id = company)
$$;
grant usage on schema crm_auth to authenticated, service_role;
grant select on crm_auth.users to service_role; -- the sign-in reads the password digest
grant execute on function crm_auth.uid(), crm_auth.may(uuid) to authenticated;

create table public.companies (id uuid primary key, name text not null);
create table public.contacts (
  id uuid primary key default gen_random_uuid(),
  company_id uuid not null references public.companies(id),
  name text not null, is_company boolean not null default false, organisation_id uuid references public.contacts(id),
  email text, phone text, city text, job_title text, status text, owner text, linkedin_url text,
  last_activity_at timestamptz
);
create table public.documents (
  id uuid primary key default gen_random_uuid(),
  company_id uuid not null references public.companies(id),
  contact_id uuid references public.contacts(id),
  number text, doc_type text not null, state text not null default 'draft', payment_state text,
  document_date date, amount_total numeric, amount_tax numeric, currency_code text not null default 'EUR',
  sent_at timestamptz, due_date date, accepted_at timestamptz, accepted_by text, declined_at timestamptz,
  quote_status text, created_at timestamptz not null default now()
);
create table public.attachments (
  id uuid primary key default gen_random_uuid(),
  company_id uuid not null references public.companies(id),
  entity_type text not null, entity_id uuid not null,
  file_name text not null, mime_type text, storage_path text not null,
  created_at timestamptz not null default now()
);
create table crm.segments (
  id uuid primary key default gen_random_uuid(),
  company_id uuid not null references public.companies(id),
  name text not null, parent_id uuid references crm.segments(id),
  -- Changed only by the company's administrators, which the stand-in's account is not.
  locked boolean not null default false
);
create table crm.segment_members (
  company_id uuid not null references public.companies(id),
  segment_id uuid not null references crm.segments(id),
  contact_id uuid not null references public.contacts(id),
  added_by uuid, note text, joined_at timestamptz not null default now(), left_at timestamptz,
  primary key (segment_id, contact_id)
);
create table crm.deals (
  id uuid primary key default gen_random_uuid(),
  company_id uuid not null references public.companies(id),
  contact_id uuid references public.contacts(id),
  title text not null, stage text not null, amount numeric, currency_code text not null default 'EUR', expected_on date
);
create table crm.deal_documents (deal_id uuid references crm.deals(id), document_id uuid references public.documents(id),
  primary key (deal_id, document_id));
create table crm.activities (
  id uuid primary key default gen_random_uuid(),
  company_id uuid not null references public.companies(id),
  contact_id uuid not null references public.contacts(id),
  kind text not null default 'note', subject text, body text, link text, payload jsonb,
  source text, source_ref text, actor text, occurred_at timestamptz not null default now(),
  unique (company_id, source, source_ref)
);

do $$
declare t text;
begin
  foreach t in array array['public.companies', 'public.contacts', 'public.documents', 'public.attachments',
                           'crm.segments', 'crm.segment_members', 'crm.deals', 'crm.activities'] loop
    execute format('alter table %s enable row level security', t);
    execute format('grant select on %s to authenticated', t);
  end loop;
end $$;
create policy mine on public.companies for select using (crm_auth.may(id));
create policy mine on public.contacts for select using (crm_auth.may(company_id));
create policy mine on public.documents for select using (crm_auth.may(company_id));
create policy mine on public.attachments for select using (crm_auth.may(company_id));
create policy mine on crm.segments for select using (crm_auth.may(company_id));
create policy mine on crm.segment_members for select using (crm_auth.may(company_id));
create policy mine on crm.deals for select using (crm_auth.may(company_id));
create policy mine on crm.activities for select using (crm_auth.may(company_id));

create function crm.check_company(p_company_id uuid) returns void language plpgsql stable as $$
begin
  if not crm_auth.may(p_company_id) then raise exception 'no access to this company' using errcode = '42501'; end if;
end $$;

-- A contact's card: the contact, its organisation, its card fields, segments, deals and
-- latest activities.
create function crm.card_of(p_company_id uuid, p_contact_id uuid) returns jsonb
language plpgsql stable security definer set search_path = public, crm, pg_temp as $$
declare c contacts;
begin
  perform crm.check_company(p_company_id);
  select * into c from contacts where id = p_contact_id and company_id = p_company_id;
  if c.id is null then return null; end if;
  return jsonb_build_object(
    'contact', jsonb_build_object('id', c.id, 'name', c.name, 'is_company', c.is_company, 'email', c.email,
                                  'phone', c.phone, 'city', c.city),
    'organisation', (select jsonb_build_object('id', o.id, 'name', o.name) from contacts o where o.id = c.organisation_id),
    'card', jsonb_build_object('job_title', c.job_title, 'status', c.status, 'owner', c.owner,
                               'last_activity_at', c.last_activity_at, 'linkedin_url', c.linkedin_url),
    'segments', coalesce((select jsonb_agg(jsonb_build_object('id', s.id, 'name', s.name) order by s.name)
                          from segment_members m join segments s on s.id = m.segment_id
                          where m.contact_id = c.id and m.left_at is null), '[]'),
    'deals', coalesce((select jsonb_agg(jsonb_build_object('id', d.id, 'title', d.title, 'stage', d.stage,
                          'amount', d.amount, 'currency_code', d.currency_code, 'expected_on', d.expected_on))
                       from deals d where d.contact_id = c.id), '[]'),
    'activities', coalesce((select jsonb_agg(to_jsonb(a) - 'payload' order by a.occurred_at desc)
                            from (select * from activities where contact_id = c.id order by occurred_at desc limit 20) a), '[]'));
end $$;

create function crm.segment_tree(p_company_id uuid) returns setof jsonb
language plpgsql stable security definer set search_path = public, crm, pg_temp as $$
begin
  perform crm.check_company(p_company_id);
  return query select jsonb_build_object('id', s.id, 'name', s.name, 'parent_id', s.parent_id)
    from segments s where s.company_id = p_company_id order by s.name;
end $$;

create function crm.join_segment(p_added_by uuid, p_company_id uuid, p_contact_id uuid, p_note text, p_segment_id uuid)
returns jsonb
language plpgsql security definer set search_path = public, crm, pg_temp as $$
declare row segment_members;
begin
  perform crm.check_company(p_company_id);
  if not exists (select 1 from segments where id = p_segment_id and company_id = p_company_id)
     or not exists (select 1 from contacts where id = p_contact_id and company_id = p_company_id) then
    raise exception 'segment or contact not in this company' using errcode = '22023';
  end if;
  if (select locked from segments where id = p_segment_id) then
    raise exception 'you may not change this segment' using errcode = '42501';
  end if;
  insert into segment_members (company_id, segment_id, contact_id, added_by, note)
  values (p_company_id, p_segment_id, p_contact_id, coalesce(p_added_by, crm_auth.uid()), p_note)
  on conflict (segment_id, contact_id) do update set left_at = null, joined_at = now()
  returning * into row;
  return to_jsonb(row);
end $$;

-- The same source reference logs once: a second call answers the activity already there.
create function crm.log_activity(p_body text, p_company_id uuid, p_contact_id uuid, p_kind text, p_link text,
                                 p_payload jsonb, p_source text, p_source_ref text, p_subject text)
returns jsonb
language plpgsql security definer set search_path = public, crm, pg_temp as $$
declare row activities;
begin
  perform crm.check_company(p_company_id);
  if not exists (select 1 from contacts where id = p_contact_id and company_id = p_company_id) then
    raise exception 'contact not in this company' using errcode = '22023';
  end if;
  insert into activities (company_id, contact_id, kind, subject, body, link, payload, source, source_ref, actor)
  values (p_company_id, p_contact_id, coalesce(p_kind, 'note'), p_subject, p_body, p_link, p_payload, p_source, p_source_ref,
          (select email from crm_auth.users where id = crm_auth.uid()))
  on conflict (company_id, source, source_ref) do nothing
  returning * into row;
  if row.id is null then
    select * into row from activities where company_id = p_company_id and source = p_source and source_ref = p_source_ref;
  end if;
  update contacts set last_activity_at = now() where id = p_contact_id;
  return to_jsonb(row);
end $$;

create function crm.deal_of_document(p_company_id uuid, p_document_id uuid) returns jsonb
language plpgsql stable security definer set search_path = public, crm, pg_temp as $$
begin
  perform crm.check_company(p_company_id);
  return (select jsonb_build_object('id', d.id, 'title', d.title, 'stage', jsonb_build_object('name', d.stage),
                                    'amount', d.amount, 'currency_code', d.currency_code)
          from deals d join deal_documents dd on dd.deal_id = d.id
          where dd.document_id = p_document_id and d.company_id = p_company_id limit 1);
end $$;

create function public.quote_statuses(p_document_ids uuid[]) returns setof jsonb
language sql stable security definer set search_path = public, pg_temp as $$
  select jsonb_build_object('document_id', d.id, 'quote_status', d.quote_status)
  from documents d where d.id = any(p_document_ids) and crm_auth.may(d.company_id) and d.quote_status is not null
$$;

revoke execute on all functions in schema crm, public from public;
grant execute on function crm.card_of(uuid, uuid), crm.segment_tree(uuid),
  crm.join_segment(uuid, uuid, uuid, text, uuid),
  crm.log_activity(text, uuid, uuid, text, text, jsonb, text, text, text),
  crm.deal_of_document(uuid, uuid), public.quote_statuses(uuid[]), crm.check_company(uuid) to authenticated;
