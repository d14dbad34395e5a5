// The CRM group linked to a tag feed: every linked segment read, its members and names. Read
// again when the linked objects change and after a filing (`mark`).
import { useEffect, useState } from 'react';
import type { LinkedGroup } from './cardRules';

/** A segment as its read answers it: the members' contact addresses and its name. */
export interface SegmentAnswer {
  name: string | null;
  members: readonly string[];
}

export interface LinkedGroupState {
  /** The members of every segment that answered, in order. */
  members: string[];
  groups: LinkedGroup[];
  /** Every linked segment answered. */
  readable: boolean;
  /** The reads of the linked segments have not all answered yet. */
  pending: boolean;
}

const NONE: LinkedGroupState = { members: [], groups: [], readable: true, pending: false };

/** The group state from the answers of the linked segments' reads (null: that read gave nothing). */
export function groupOf(segments: readonly string[], answers: readonly (SegmentAnswer | null)[]): LinkedGroupState {
  const members: string[] = [];
  const groups: LinkedGroup[] = [];
  segments.forEach((address, i) => {
    const answer = answers[i];
    if (!answer) return;
    members.push(...answer.members);
    groups.push({ address, name: answer.name });
  });
  return { members, groups, readable: answers.every((a) => a !== null), pending: false };
}

export function useLinkedGroup(segments: readonly string[], mark: number, read: (address: string) => Promise<SegmentAnswer | null>): LinkedGroupState {
  const key = segments.join('\n');
  const [state, setState] = useState<{ key: string; group: LinkedGroupState }>({ key: '', group: NONE });
  useEffect(() => {
    if (segments.length === 0) return setState({ key, group: NONE });
    let live = true;
    void Promise.all(segments.map((address) => read(address).catch(() => null))).then((answers) => {
      if (live) setState({ key, group: groupOf(segments, answers) });
    });
    return () => {
      live = false;
    };
  }, [key, mark]); // eslint-disable-line react-hooks/exhaustive-deps
  // Until the reads of new links answer, their members are not known (nor refused).
  return state.key === key ? state.group : { ...NONE, pending: segments.length > 0 };
}
