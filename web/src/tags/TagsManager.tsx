// Every tag of the space in a sortable table: find, filter by kind, create, rename, pin, hide or
// restore, set the kind, and link a tag to a CRM object. Changes are the owner's.
import { Fragment, useEffect, useState, type FormEvent } from 'react';
import { Eye, EyeOff, Link2, Pencil, Pin, PinOff, Plus, Search, X } from 'lucide-react';
import type { TagScreenProps } from '../app/screenProps';
import { backend } from '../backend/client';
import { failureText, isOfflineError } from '../backend/errors';
import { markOffline } from '../connectivity';
import type { Id, Tag, TagObject } from '../backend/records';
import { crmObjectLabel, parseCrmObject } from '../crm/crmObject';
import { cn } from '../kit/cn';
import { useTableSort } from '../kit/sort';
import { SortableHead, Table, TableBody, TableCell, TableHead, TableHeader, TableRow } from '../kit/table';
import { fill, oneOrMany, type Texts } from '../texts';
import { managerRows, SORT_COLUMNS, SORT_TABLE, type KindFilter } from './managerOrder';
import { feedScreen, RenameField } from './SidebarTags';
import { TAG_KINDS, tagItem, tagName } from './tagItems';
import { tagObjects } from './tagReads';
import { readTagRows } from './tagRows';
import { useTagState } from './TagState';

const ALL_TAGS = 5000;

/** Every tag of the space, the most used first; without the columns a back end lacks. */
async function allTags(spaceId: Id): Promise<Tag[]> {
  const answer = await readTagRows('kind', (columns) => backend().from('tags').select(columns).eq('family_id', spaceId).order('message_count', { ascending: false }).limit(ALL_TAGS));
  if (answer.error) throw answer.error;
  return (answer.data ?? []) as unknown as Tag[];
}

/** Links a tag to an address (none when blank); `unknown` when no connected system knows it. */
export async function setTagObject(spaceId: Id, tagId: Id, address: string): Promise<{ unknown: boolean }> {
  const { error } = await backend().rpc('set_tag_object', { p_family_id: spaceId, p_tag_id: tagId, p_url: address.trim() || null });
  if (!error) return { unknown: false };
  if ((error.message ?? '').includes('tag_object_unknown_address')) return { unknown: true };
  throw new Error(error.message);
}

export function TagsManager(props: TagScreenProps) {
  const { space, texts, nav } = props;
  const state = useTagState(space);
  const spaceId = space.family?.id ?? null;
  const owner = space.isOwner;
  const [rows, setRows] = useState<Tag[] | null>(null);
  const [objects, setObjects] = useState<Map<Id, TagObject> | null>(null);
  const [counter, setCounter] = useState(0);
  const [search, setSearch] = useState('');
  const [kind, setKind] = useState<KindFilter>('none');
  const [name, setName] = useState('');
  const [busy, setBusy] = useState(false);
  // A refused read or change is told on the screen, never shown as an empty or unchanged list.
  const [readFailed, setReadFailed] = useState(false);
  const [changeFailed, setChangeFailed] = useState<string | null>(null);
  const [renaming, setRenaming] = useState<Id | null>(null);
  const [linking, setLinking] = useState<Id | null>(null);
  const { sort, toggle } = useTableSort(SORT_TABLE, SORT_COLUMNS);

  useEffect(() => {
    if (!spaceId) return;
    let current = true;
    // A read that fails keeps what is shown: the table never empties because a read was refused.
    const failed = (what: string) => (error: unknown) => {
      if (isOfflineError(error)) markOffline();
      else console.error(what, error);
    };
    void allTags(spaceId).then((tags) => {
      if (!current) return;
      setRows(tags);
      setReadFailed(false);
    }, (error) => {
      failed('tags')(error);
      if (current) setReadFailed(true);
    });
    void tagObjects(spaceId).then((links) => current && setObjects(links), failed('tag objects'));
    return () => {
      current = false;
    };
  }, [spaceId, counter]);

  const act = async (work: () => Promise<unknown>): Promise<void> => {
    if (busy || !owner) return;
    setBusy(true);
    setChangeFailed(null);
    try {
      await work();
    } catch (error) {
      console.error('tags', error);
      setChangeFailed(fill(texts.tagChangeFailed, { why: failureText(error) }));
    } finally {
      setBusy(false);
      setCounter((n) => n + 1);
    }
  };

  const withKinds = !!rows && rows.some((r) => 'kind' in r);
  // Pinning and hiding are offered only where the rows carry those columns.
  const kept = { pin: !!rows && rows.some((r) => 'pinned' in r), hide: !!rows && rows.some((r) => 'hidden' in r) };
  const shown = rows ? managerRows(rows, search, kind, sort, withKinds) : null;
  const create = (event: FormEvent) => {
    event.preventDefault();
    const typed = name.trim();
    if (!typed) return;
    void act(async () => {
      await state.create(typed);
      setName('');
    });
  };
  const columns: { key: string; label: string; className?: string }[] = [
    { key: 'name', label: texts.tagColumnName },
    ...(withKinds ? [{ key: 'kind', label: texts.tagColumnKind }] : []),
    { key: 'count', label: texts.tagColumnCount, className: 'text-right' },
    { key: 'last', label: texts.tagColumnLast, className: 'hidden md:table-cell' },
  ];

  return (
    <section aria-label={texts.manageTags} data-screen="TagsManager" className="flex min-h-0 min-w-0 flex-1 flex-col bg-bg">
      <header className="flex min-h-14 flex-wrap items-center gap-2 border-b border-line bg-paper px-4 py-2">
        <label className="flex min-w-[10rem] flex-1 items-center gap-2 rounded-lg border border-line bg-bg px-3 focus-within:border-brand focus-within:ring-2 focus-within:ring-brand/30">
          <Search aria-hidden className="size-4 shrink-0 text-ink-faint" />
          <input type="search" value={search} onChange={(event) => setSearch(event.target.value)} placeholder={texts.tagsSearch} aria-label={texts.tagsSearch}
            className="h-9 min-w-0 flex-1 bg-transparent text-sm text-ink outline-none placeholder:text-ink-faint" />
        </label>
        {withKinds ? (
          <select aria-label={texts.tagColumnKind} value={kind} onChange={(event) => setKind(event.target.value)}
            className="h-9 rounded-lg border border-line bg-bg px-2 text-sm text-ink outline-none focus-visible:ring-2 focus-visible:ring-brand">
            <option value="none">{texts.tagKindAll}</option>
            {TAG_KINDS.map((k) => <option key={k} value={k}>{texts.tagKinds[k]}</option>)}
            <option value="unsorted">{texts.tagKindNone}</option>
          </select>
        ) : null}
        <button type="button" onClick={props.onClose}
          className="inline-flex h-9 items-center gap-1 rounded-lg px-3 text-sm font-medium text-ink-soft outline-none hover:bg-track hover:text-ink focus-visible:ring-2 focus-visible:ring-brand">
          <X aria-hidden className="size-4" />
          {texts.close}
        </button>
      </header>
      <div className="min-h-0 flex-1 overflow-y-auto px-4 py-4">
        <div className="mx-auto max-w-4xl">
          {owner ? (
            <form onSubmit={create} className="flex items-center gap-2" aria-label={texts.newTag}>
              <input value={name} onChange={(event) => setName(event.target.value)} placeholder={texts.newTagHint} aria-label={texts.newTag}
                className="h-9 min-w-0 flex-1 rounded-lg border border-line bg-paper px-3 text-sm text-ink outline-none placeholder:text-ink-faint focus:border-brand focus-visible:ring-2 focus-visible:ring-brand/30" />
              <button type="submit" disabled={busy || !name.trim()}
                className="inline-flex h-9 items-center gap-1 rounded-lg bg-brand-solid px-3 text-sm font-medium text-brand-on outline-none hover:bg-brand focus-visible:ring-2 focus-visible:ring-brand disabled:opacity-50">
                <Plus aria-hidden className="size-4" />
                {texts.newTag}
              </button>
            </form>
          ) : null}
          <p className="mt-3 text-xs text-ink-faint">{texts.tagsManageHint}</p>
          {changeFailed ? <p role="alert" className="mt-3 text-sm text-danger">{changeFailed}</p> : null}
          {shown === null && readFailed ? (
            <div role="alert" className="mt-6 flex flex-col items-center gap-2 text-center text-sm text-ink-soft">
              <p>{texts.tagsReadFailed}</p>
              <button type="button" onClick={() => setCounter((n) => n + 1)}
                className="inline-flex h-8 items-center rounded-lg border border-line bg-paper px-3 text-sm text-ink-soft outline-none hover:text-ink focus-visible:ring-2 focus-visible:ring-brand">{texts.retry}</button>
            </div>
          ) : shown === null ? (
            <p className="mt-6 text-center text-sm text-ink-faint">…</p>
          ) : shown.length === 0 ? (
            <p className="mt-6 text-center text-sm text-ink-soft">{texts.tagsNone}</p>
          ) : (
            <Table className="mt-3" data-testid="tags-table">
              <TableHeader>
                <TableRow>
                  {columns.map((c) => (
                    <SortableHead key={c.key} column={c.key} sort={sort} onSort={toggle} label={fill(texts.sortBy, { column: c.label })} className={c.className}>{c.label}</SortableHead>
                  ))}
                  <TableHead><span className="sr-only">{texts.tagColumnActions}</span></TableHead>
                </TableRow>
              </TableHeader>
              <TableBody>
                {shown.map((row) => (
                  <Fragment key={row.id}>
                    <ManagerRow row={row} texts={texts} owner={owner} kept={kept} busy={busy} withKinds={withKinds} linkable={objects !== null}
                      object={objects?.get(row.id) ?? null} renaming={renaming === row.id} columns={columns.length + 1}
                      onOpen={() => nav.setTagScreen(feedScreen([tagItem(row)]))}
                      onRename={() => setRenaming(row.id)}
                      onRenamed={(text) => {
                        setRenaming(null);
                        if (text !== null && text.trim() !== tagName(row)) void act(() => state.rename(row.id, text));
                      }}
                      onPin={() => void act(() => state.pin(row.id, !row.pinned))}
                      onHide={() => void act(() => (row.hidden ? state.restore(row.id) : state.hide(row.id)))}
                      onKind={(k) => void act(() => state.setKind(row.id, k))}
                      onLinkForm={() => setLinking(linking === row.id ? null : row.id)}
                      onUnlink={() => spaceId && void act(() => setTagObject(spaceId, row.id, ''))} />
                    {linking === row.id && spaceId ? (
                      <TableRow>
                        <TableCell colSpan={columns.length + 1}>
                          <LinkForm texts={texts} busy={busy} onClose={() => setLinking(null)}
                            onLink={async (address) => {
                              let unknown = false;
                              await act(async () => {
                                unknown = (await setTagObject(spaceId, row.id, address)).unknown;
                              });
                              if (!unknown) setLinking(null);
                              return unknown;
                            }} />
                        </TableCell>
                      </TableRow>
                    ) : null}
                  </Fragment>
                ))}
              </TableBody>
            </Table>
          )}
        </div>
      </div>
    </section>
  );
}

interface ManagerRowProps {
  kept: { pin: boolean; hide: boolean };
  row: Tag;
  texts: Texts;
  owner: boolean;
  busy: boolean;
  withKinds: boolean;
  linkable: boolean;
  object: TagObject | null;
  renaming: boolean;
  columns: number;
  onOpen(): void;
  onRename(): void;
  onRenamed(text: string | null): void;
  onPin(): void;
  onHide(): void;
  onKind(kind: string): void;
  onLinkForm(): void;
  onUnlink(): void;
}

const lastUsed = (iso: string | null | undefined) => (iso ? new Date(iso).toLocaleDateString(undefined, { day: 'numeric', month: 'short', year: 'numeric' }) : '—');

function ManagerRow(props: ManagerRowProps) {
  const { row, texts, owner, kept, busy, object } = props;
  const name = tagName(row);
  const crm = object?.url ? parseCrmObject(object.url) : null;
  return (
    <>
      <TableRow data-tag-row={row.slug}>
        <TableCell className="max-w-[16rem]">
          {props.renaming ? (
            <RenameField name={name} label={texts.rename} onDone={props.onRenamed}
              className="h-8 w-full rounded-md border border-brand bg-bg px-2 text-sm text-ink outline-none" />
          ) : (
            <div className="flex min-w-0 items-center gap-2">
              <button type="button" title={fill(texts.findAbout, { tag: name })} onClick={props.onOpen}
                className={cn('min-w-0 truncate rounded text-left font-medium text-ink outline-none hover:underline focus-visible:ring-2 focus-visible:ring-brand', row.hidden && 'text-ink-faint line-through')}>
                {name}
              </button>
              {row.pinned && !row.hidden ? <span className="shrink-0 rounded-full bg-brand-fill px-1.5 text-[11px] text-brand-deep">{texts.tagPinned}</span> : null}
              {row.hidden ? <span className="shrink-0 text-[11px] text-ink-faint">{texts.tagHidden}</span> : null}
            </div>
          )}
        </TableCell>
        {props.withKinds ? (
          <TableCell>
            <select aria-label={fill(texts.tagKindOf, { tag: name })} value={row.kind ?? ''} disabled={!owner || busy} onChange={(event) => props.onKind(event.target.value)}
              className="h-8 rounded-md border border-line bg-bg px-1.5 text-xs text-ink disabled:opacity-70">
              {!row.kind ? <option value="" disabled>{texts.tagKindNone}</option> : null}
              {TAG_KINDS.map((k) => <option key={k} value={k}>{texts.tagKinds[k]}</option>)}
            </select>
          </TableCell>
        ) : null}
        <TableCell className="whitespace-nowrap text-right tabular-nums text-ink-soft">{oneOrMany(row.message_count ?? 0, texts.tagCountOne, fill(texts.tagCount, { n: row.message_count ?? 0 }))}</TableCell>
        <TableCell className="hidden whitespace-nowrap text-ink-soft md:table-cell">{lastUsed(row.last_message_at)}</TableCell>
        <TableCell>
          {owner ? (
            <div className="flex items-center justify-end gap-0.5">
              {kept.pin ? (
                <RowButton label={`${row.pinned ? texts.unpinTag : texts.pinTag} — ${name}`} disabled={busy} onClick={props.onPin}>
                  {row.pinned ? <PinOff className="size-4" /> : <Pin className="size-4" />}
                </RowButton>
              ) : null}
              <RowButton label={`${texts.rename} — ${name}`} disabled={busy} onClick={props.onRename}><Pencil className="size-4" /></RowButton>
              {kept.hide ? (
                <RowButton label={`${row.hidden ? texts.restoreTag : texts.hideTag} — ${name}`} disabled={busy} onClick={props.onHide}>
                  {row.hidden ? <Eye className="size-4" /> : <EyeOff className="size-4" />}
                </RowButton>
              ) : null}
              {props.linkable ? <RowButton label={fill(texts.tagLinkOf, { tag: name })} disabled={busy} onClick={props.onLinkForm}><Link2 className="size-4" /></RowButton> : null}
            </div>
          ) : null}
        </TableCell>
      </TableRow>
      {object?.url ? (
        <TableRow className="border-0 hover:bg-transparent">
          <TableCell colSpan={props.columns} className="pt-0 text-xs text-ink-soft">
            <div className="flex min-w-0 items-center gap-2 pl-2" data-tag-object={row.slug}>
              <Link2 aria-hidden className="size-3.5 shrink-0" />
              <span className="shrink-0 font-medium">{crm ? crmObjectLabel(crm, texts) : object.object_kind}</span>
              <span className="min-w-0 truncate">{object.url}</span>
              {owner ? <button type="button" onClick={props.onUnlink} disabled={busy} className="shrink-0 text-brand hover:underline">{texts.tagUnlink}</button> : null}
            </div>
          </TableCell>
        </TableRow>
      ) : null}
    </>
  );
}

function RowButton({ label, onClick, disabled, children }: { label: string; onClick(): void; disabled?: boolean; children: React.ReactNode }) {
  return (
    <button type="button" title={label} aria-label={label} onClick={onClick} disabled={disabled}
      className="inline-flex size-8 items-center justify-center rounded-md text-ink-soft outline-none hover:bg-track hover:text-ink focus-visible:ring-2 focus-visible:ring-brand disabled:opacity-50">
      {children}
    </button>
  );
}

function LinkForm({ texts, busy, onLink, onClose }: { texts: Texts; busy: boolean; onLink(address: string): Promise<boolean>; onClose(): void }) {
  const [address, setAddress] = useState('');
  const [unknown, setUnknown] = useState(false);
  return (
    <form className="flex flex-col gap-1"
      onSubmit={(event) => {
        event.preventDefault();
        if (!address.trim()) return;
        void onLink(address).then(setUnknown);
      }}>
      <div className="flex items-center gap-2">
        <input name="url" autoFocus value={address} placeholder={texts.tagLinkHint} aria-label={texts.tagLinkHint}
          onChange={(event) => {
            setAddress(event.target.value);
            setUnknown(false);
          }}
          onKeyDown={(event) => {
            if (event.key !== 'Escape') return;
            event.stopPropagation();
            onClose();
          }}
          className="h-9 min-w-0 flex-1 rounded-lg border border-line bg-bg px-3 text-sm text-ink outline-none focus:border-brand" />
        <button type="submit" disabled={busy} className="h-9 rounded-lg bg-brand-solid px-3 text-sm font-medium text-brand-on hover:bg-brand disabled:opacity-50">{texts.tagLink}</button>
      </div>
      {unknown ? <p role="alert" className="text-xs text-danger">{texts.tagLinkUnknown}</p> : null}
    </form>
  );
}
