import { Avatar } from './Avatar';
import { initialsOf } from './initials';
import { FaceTones, toneOfSeed } from './tones';

export interface AvatarPerson {
  account_id: string;
  first_name?: string | null;
  last_name?: string | null;
  email?: string | null;
  picture_url?: string | null;
}

function lettersOf(person: AvatarPerson | null | undefined, name: string): string {
  if (person?.first_name?.trim()) return initialsOf(person.first_name, person.last_name);
  const first = Array.from(person?.email?.trim() ?? '')[0];
  if (first) return first.toLocaleUpperCase();
  return initialsOf(name);
}

export function PersonAvatar({ person, name, size = 40, letterShare, className }: { person: AvatarPerson | null | undefined; name: string; size?: number; letterShare?: number; className?: string }) {
  return (
    <Avatar
      size={size}
      picture={person?.picture_url}
      letters={lettersOf(person, name)}
      letterShare={letterShare}
      colour={FaceTones[toneOfSeed(person?.account_id ?? name)]}
      title={name}
      className={className}
    />
  );
}
