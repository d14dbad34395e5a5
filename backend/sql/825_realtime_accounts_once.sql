-- The realtime judges ask whether each subscriber's account still exists once for all of them,
-- in one statement before the first subscriber's turn, instead of once per subscriber.
-- realtime.write_judges() writes every judge again at the end of this migration run.
create or replace function realtime.judge_source(tbl text) returns text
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
  gone int[];
begin
  select coalesce(array_agg(x.ord::int), '{}') into gone
  from jsonb_array_elements(subscribers) with ordinality as x(value, ord)
  where x.value ->> 'role' = 'authenticated' and not auth.account_exists(nullif(x.value -> 'claims' ->> 'sub', '')::uuid);
  for s in select x.ord::int as ord, x.value ->> 'role' as role, coalesce(x.value -> 'claims', '{}') as claims
           from jsonb_array_elements(subscribers) with ordinality as x(value, ord) loop
    if s.ord = any (gone) then
      return query select s.ord, null::int, 'gone'::text;
      continue;
    end if;
    perform set_config('role', s.role, true), set_config('request.jwt.claims', s.claims::text, true);
    begin%s
      end if;
    exception when others then
      return query select s.ord, null::int, 'failed: ' || sqlerrm;
    end;
  end loop;
end $f$, branches);
end $$;

