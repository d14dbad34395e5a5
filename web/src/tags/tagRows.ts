// Reads of full tag rows on back ends of every age: an older one may lack the owner's columns
// (`pinned`, `hidden`) or a newer one (`kind`, `confidentiality`). Each lacking column is
// answered with a missing-feature error, so the read asks again with fewer columns.
import { isMissingFeature } from '../backend/errors';

export const TAG_ROW_BASE = 'id, name, renamed_name, slug, message_count, last_message_at';
const OWNER_COLUMNS = 'pinned, hidden';

/** The column lists to ask in turn: all, then without `extra`, then without the owner's, then neither. */
export function tagRowColumns(extra: string): string[] {
  return [`${TAG_ROW_BASE}, ${OWNER_COLUMNS}, ${extra}`, `${TAG_ROW_BASE}, ${OWNER_COLUMNS}`, `${TAG_ROW_BASE}, ${extra}`, TAG_ROW_BASE];
}

interface Answer {
  data: unknown;
  error: unknown;
}

/** The first answer that is not a missing-feature error (else the last one): any other error ends the turns. */
export async function readTagRows<A extends Answer>(extra: string, read: (columns: string) => PromiseLike<A>): Promise<A> {
  const lists = tagRowColumns(extra);
  let answer = await read(lists[0]);
  for (const columns of lists.slice(1)) {
    if (!answer.error || !isMissingFeature(answer.error)) break;
    answer = await read(columns);
  }
  return answer;
}
