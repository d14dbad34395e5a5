// The ids of the seeded rows (people, spaces, agents, threads, messages, attachments, tags), as
// named once beside the seed; the back end's tests read the same table.
import ids from '../../backend/seed/ids.json' with { type: 'json' };

export { ids };
