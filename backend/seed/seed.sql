-- Placeholder; filled below.
select 1;
