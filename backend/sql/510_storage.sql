-- Object storage: buckets, the record of each stored object (its bytes live in files under
-- the back end's data folder), and who may write, read and sign what. The rules run as the
-- caller, so they see the caller's claims; the service key passes them all.
create schema if not exists storage;
grant usage on schema storage to anon, authenticated, service_role;

create table storage.buckets (
  id text primary key,
  public boolean not null default false
);
insert into storage.buckets (id, public) values ('attachments', false), ('avatars', true), ('releases', true);

create table storage.objects (
  id uuid primary key default gen_random_uuid(),
  bucket_id text not null references storage.buckets(id),
  name text not null,
  owner uuid,
  content_type text not null default 'application/octet-stream',
  cache_control text,
  size bigint not null,
  etag text not null,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  unique (bucket_id, name)
);
grant select on storage.buckets to anon, authenticated, service_role;
grant select, insert, update, delete on storage.objects to service_role;

create function storage.first_folder(name text) returns text language sql immutable as $$
  select split_part(name, '/', 1)
$$;

-- People write only under their own id, in the buckets people write to.
create function storage.may_write(bucket text, name text) returns boolean
language sql stable security definer set search_path = public, pg_temp as $$
  select case
    when auth.role() = 'service_role' then true
    when auth.uid() is null then false
    when bucket in ('attachments', 'avatars') then storage.first_folder(name) = auth.uid()::text
    else false
  end
$$;

-- Reading (and signing): public buckets for all; a private object for its uploader, for whoever
-- can read a message naming its attachment, and a Studio part (id/recordings/thread/...) for
-- the people of that thread.
create function storage.may_read(bucket_name text, object_name text) returns boolean
language plpgsql stable security definer set search_path = public, pg_temp as $$
declare
  parts text[] := string_to_array(object_name, '/');
begin
  if auth.role() = 'service_role' then return true; end if;
  if exists (select 1 from storage.buckets b where b.id = bucket_name and b.public) then return true; end if;
  if auth.uid() is null or bucket_name <> 'attachments' then return false; end if;
  if parts[1] = auth.uid()::text then return true; end if;
  if exists (select 1 from attachments a where a.bucket = bucket_name and a.object_path = object_name
             and app.can_read_attachment(a.id)) then return true; end if;
  if array_length(parts, 1) >= 4 and parts[2] = 'recordings'
     and parts[3] ~ '^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$' then
    return app.can_see_thread(parts[3]::uuid);
  end if;
  return false;
end $$;
grant execute on function storage.first_folder(text), storage.may_write(text, text), storage.may_read(text, text)
  to anon, authenticated, service_role;
