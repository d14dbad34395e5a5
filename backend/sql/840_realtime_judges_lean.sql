-- The realtime judges with less work per subscriber, who sees what unchanged:
-- - the rows are made records of the table once per call, not once per subscriber, and whether
--   each role may read the table at all is asked once per call;
-- - the role is set again only when it differs from the previous subscriber's;
-- - the whole share is judged inside one exception block, so the usual call makes no
--   subtransaction per subscriber. Only if anything raises is the share judged again subscriber by
--   subscriber, each in a block of its own, so one failing check still costs that subscriber
--   alone its rows (and a bad claim no longer fails the whole share at the account check);
-- - a judge is stable: every statement of the call reads the one snapshot of the call.
-- Each subscriber's rule still runs in a statement of its own with that subscriber's role and
-- claims, so the sets a rule computes once per statement are that subscriber's own.
-- realtime.write_judges() writes every judge again at the end of this migration run.

create or replace function realtime.judge_source(tbl text) returns text
language plpgsql stable set search_path = pg_catalog, pg_temp as $$
declare
  roles text[] := array['anon', 'authenticated', 'service_role'];
  rules text := '';
  r text;
begin
  -- Per role: the positions in `judged` of the rows that pass the role's read rule.
  foreach r in array roles loop
    rules := rules || format($b$
      %s s.role = %L then
        if may_read[%s] then
          seen := array(select judge_at from generate_subscripts(judged, 1) as judge_at
                        where exists (select 1 from (select (judged[judge_at]).*) as %I where %s));
        end if;$b$,
      case when r = 'anon' then 'if' else 'elsif' end, r, array_position(roles, r), tbl,
      case when r = 'service_role' then 'true' else realtime.read_rule(tbl, r) end);
  end loop;
  return format($f$
#variable_conflict use_column
declare
  judged public.%1$I[];
  may_read boolean[];
  s record;
  gone int[];
  role_now text;
  seen int[];
  out_subscriber int[] := '{}';
  out_ord int[] := '{}';
  out_outcome text[] := '{}';
  judge_failed text;
begin
  may_read := array(select has_table_privilege(r, 'public.%1$I', 'select') from unnest(%2$L::text[]) with ordinality as x(r, at) order by at);
  -- Usually: the whole share at once, without a subtransaction per subscriber.
  begin
    judged := array(select jsonb_populate_record(null::public.%1$I, v.rec)
                    from jsonb_array_elements(rows) with ordinality as v(rec, ord) order by v.ord);
    select coalesce(array_agg(x.ord::int), '{}') into gone
    from jsonb_array_elements(subscribers) with ordinality as x(value, ord)
    where x.value ->> 'role' = 'authenticated' and not auth.account_exists(nullif(x.value -> 'claims' ->> 'sub', '')::uuid);
    for s in select x.ord::int as ord, x.value ->> 'role' as role, coalesce(x.value -> 'claims', '{}') as claims
             from jsonb_array_elements(subscribers) with ordinality as x(value, ord) loop
      if s.ord = any (gone) then
        out_subscriber := out_subscriber || s.ord; out_ord := out_ord || null::int; out_outcome := out_outcome || 'gone'::text;
        continue;
      end if;
      if s.role is distinct from role_now then
        perform set_config('role', s.role, true);
        role_now := s.role;
      end if;
      perform set_config('request.jwt.claims', s.claims::text, true);
      seen := '{}';%3$s
      else
        raise exception 'a subscriber of an unknown role' using errcode = '22023';
      end if;
      out_subscriber := out_subscriber || array_fill(s.ord, array[cardinality(seen)]);
      out_ord := out_ord || seen;
      out_outcome := out_outcome || array_fill('visible'::text, array[cardinality(seen)]);
    end loop;
  exception when others then
    judge_failed := sqlerrm;
  end;
  if judge_failed is null then
    return query select * from unnest(out_subscriber, out_ord, out_outcome);
    return;
  end if;
  -- Something raised: each subscriber again in a block of its own.
  for s in select x.ord::int as ord, x.value ->> 'role' as role, coalesce(x.value -> 'claims', '{}') as claims
           from jsonb_array_elements(subscribers) with ordinality as x(value, ord) loop
    begin
      if s.role = 'authenticated' and not auth.account_exists(nullif(s.claims ->> 'sub', '')::uuid) then
        return query select s.ord, null::int, 'gone'::text;
        continue;
      end if;
      if judged is null then
        judged := array(select jsonb_populate_record(null::public.%1$I, v.rec)
                        from jsonb_array_elements(rows) with ordinality as v(rec, ord) order by v.ord);
      end if;
      perform set_config('role', s.role, true), set_config('request.jwt.claims', s.claims::text, true);
      seen := '{}';%3$s
      else
        raise exception 'a subscriber of an unknown role' using errcode = '22023';
      end if;
      return query select s.ord, unnest(seen), 'visible'::text;
    exception when others then
      return query select s.ord, null::int, 'failed: ' || sqlerrm;
    end;
  end loop;
end $f$, tbl, roles, rules);
end $$;

-- The judges are written stable; a judge whose text or volatility differs is written again.
create or replace function realtime.write_judges() returns void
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
    if to_regprocedure(fn) is not null
       and (select prosrc = body and provolatile = 's' from pg_proc where oid = to_regprocedure(fn)) then
      continue;
    end if;
    execute format('create or replace function realtime.%I(subscribers jsonb, rows jsonb) '
                   'returns table (subscriber int, ord int, outcome text) '
                   'language plpgsql stable set search_path = public, pg_temp as %L', 'visible_' || t, body);
    execute format('revoke execute on function %s from public', fn);
    execute format('grant execute on function %s to service_role', fn);
  end loop;
end $$;
revoke execute on function realtime.write_judges() from public;
