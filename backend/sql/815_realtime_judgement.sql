-- One judgement of a batch of changes of one table for every subscriber at once: the gateway
-- sends the rows and the subscribers (role and claims) in one call, and each subscriber's read
-- rule is put to the rows as that subscriber, in a statement of its own, so that every
-- statement-level set in the rules (the caller's threads, computed once per statement) is that
-- subscriber's alone. A subscriber whose check fails misses these rows; the others still get
-- theirs. Answers the visible (subscriber, row) pairs, and a row without `ord` for each
-- subscriber whose account is gone or whose check failed.
--
-- Each captured table has a judge of its own, realtime."visible_<table>", with its rules for
-- every role written out as static SQL, so each connection plans them once. The judges are
-- written from the tables' read policies by realtime.write_judges(), which every migration run
-- calls at its end, so they always follow the policies.

-- The body of one table's judge: per subscriber, the role and claims are set, then the rule
-- of that role runs over the rows.
create function realtime.judge_source(tbl text) returns text
language plpgsql stable set search_path = pg_catalog, pg_temp as $$
declare
  branches text := '';
  r text;
begin
  foreach r in array array['anon', 'authenticated', 'service_role'] loop
    branches := branches || format($b$
      %s s.role = %L then
        return query select s.ord, v.ord::int, 'visible'::text from jsonb_array_elements(rows) with ordinality as v(rec, ord)
          where exists (select 1 from jsonb_populate_record(null::public.%I, v.rec) as %I
                        where has_table_privilege(%L, 'select') and (%s));$b$,
      case when r = 'anon' then 'if' else 'elsif' end, r, tbl, tbl, format('public.%I', tbl),
      case when r = 'service_role' then 'true' else realtime.read_rule(tbl, r) end);
  end loop;
  return format($f$
declare
  s record;
begin
  for s in select x.ord::int as ord, x.value ->> 'role' as role, coalesce(x.value -> 'claims', '{}') as claims
           from jsonb_array_elements(subscribers) with ordinality as x(value, ord) loop
    perform set_config('role', s.role, true), set_config('request.jwt.claims', s.claims::text, true);
    if s.role = 'authenticated' and not auth.account_exists(nullif(s.claims ->> 'sub', '')::uuid) then
      return query select s.ord, null::int, 'gone'::text;
      continue;
    end if;
    begin%s
      end if;
    exception when others then
      return query select s.ord, null::int, 'failed: ' || sqlerrm;
    end;
  end loop;
end $f$, branches);
end $$;

create function realtime.write_judges() returns void
language plpgsql set search_path = pg_catalog, pg_temp as $$
declare
  t text;
  body text;
  fn text;
begin
  for t in select distinct c.relname from pg_trigger tr join pg_class c on c.oid = tr.tgrelid
           join pg_namespace n on n.oid = c.relnamespace
           where n.nspname = 'public' and tr.tgname = 'realtime_capture' loop
    fn := format('realtime.%I(jsonb, jsonb)', 'visible_' || t);
    body := realtime.judge_source(t);
    -- An unchanged judge is left as it is, so connections keep their plans.
    if to_regprocedure(fn) is not null and (select prosrc from pg_proc where oid = to_regprocedure(fn)) = body then
      continue;
    end if;
    execute format('create or replace function realtime.%I(subscribers jsonb, rows jsonb) '
                   'returns table (subscriber int, ord int, outcome text) '
                   'language plpgsql set search_path = public, pg_temp as %L', 'visible_' || t, body);
    execute format('revoke execute on function %s from public', fn);
    execute format('grant execute on function %s to service_role', fn);
  end loop;
end $$;
revoke execute on function realtime.write_judges() from public;

create function realtime.visible_rows(tbl text, subscribers jsonb, rows jsonb)
returns table (subscriber int, ord int, outcome text)
language plpgsql set search_path = public, pg_temp as $$
declare
  saved_claims text := current_setting('request.jwt.claims', true);
begin
  -- Acting as another person is the realtime service's own work, never a caller's.
  if current_user <> 'service_role' then
    raise exception 'only the realtime service judges rows for its subscribers' using errcode = '42501';
  end if;
  if exists (select 1 from jsonb_array_elements(subscribers) x
             where x ->> 'role' is null or x ->> 'role' not in ('anon', 'authenticated', 'service_role')) then
    raise exception 'a subscriber of an unknown role' using errcode = '22023';
  end if;
  return query execute format('select * from realtime.%I($1, $2)', 'visible_' || tbl) using subscribers, rows;
  perform set_config('role', 'service_role', true), set_config('request.jwt.claims', coalesce(saved_claims, ''), true);
end $$;
revoke execute on function realtime.visible_rows(text, jsonb, jsonb) from public;
grant execute on function realtime.visible_rows(text, jsonb, jsonb) to service_role;
