-- Wrong sign-in codes are counted, so that codes cannot be guessed: per code (a code dies
-- after a few wrong tries), and per address and per client address in a time window.
alter table auth.one_time_codes add column failed_attempts integer not null default 0;

create table auth.attempts (
  scope text not null check (scope in ('address', 'client')),
  key text not null,
  window_start timestamptz not null default now(),
  failures integer not null default 0,
  primary key (scope, key)
);
grant select, insert, update, delete on auth.attempts to auth_admin;
