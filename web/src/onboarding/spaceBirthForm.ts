// The form that makes a space with its first agent, and the records it gives.
import { handleFromName } from '../wording/text';
import type { SpaceBirthForm } from '../space/types';

export interface SpaceBirth {
  space: { name: string };
  agent: { handle: string; first_name: string; doctrine: string };
}

/** The space and agent records, or null while the name or the agent's handle would be empty. */
export function spaceBirthForm(form: SpaceBirthForm): SpaceBirth | null {
  const name = form.name.trim();
  const firstName = form.agentFirstName.trim();
  const handle = handleFromName(firstName);
  if (!name || !handle) return null;
  return { space: { name }, agent: { handle, first_name: firstName, doctrine: form.instructions.trim() } };
}
