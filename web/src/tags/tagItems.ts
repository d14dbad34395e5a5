// Tag rows as the screens show and pass them.
import type { Tag } from '../backend/records';
import type { TagItem } from '../app/navigation';

export const TAG_KINDS = ['organisation', 'project', 'person', 'general'] as const;
export type TagKindName = (typeof TAG_KINDS)[number];

export const TAG_LEVELS = ['public', 'internal', 'confidential', 'strictly_confidential'] as const;
export type TagLevel = (typeof TAG_LEVELS)[number];

/** A missing or unknown level reads as "internal". */
export function tagLevel(value: unknown): TagLevel {
  return (TAG_LEVELS as readonly unknown[]).includes(value) ? (value as TagLevel) : 'internal';
}

type Named = Pick<Tag, 'name'> & Partial<Pick<Tag, 'renamed_name'>>;

/** The owner's rename when it is not blank, else the found name. */
export function tagName(tag: Named): string {
  const renamed = tag.renamed_name?.trim();
  return renamed ? renamed : tag.name;
}

/** A row of `tags` as the screens carry it. */
export function tagItem(row: Pick<Tag, 'id' | 'name' | 'slug'> & Partial<Tag>): TagItem {
  return {
    id: row.id,
    name: tagName(row),
    slug: row.slug,
    message_count: row.message_count ?? 0,
    pinned: row.pinned === true,
    kind: row.kind ?? null,
  };
}
