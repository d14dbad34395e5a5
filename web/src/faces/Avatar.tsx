import type { ReactNode } from 'react';
import { cn } from '../kit/cn';

export interface AvatarProps {
  size: number;
  picture?: string | null;
  letters?: string;
  icon?: ReactNode;
  /** Background colour behind letters or an icon. */
  colour?: string;
  /** Letter size as a share of the face; by default 0.42 for one character, 0.38 for more. */
  letterShare?: number;
  title?: string;
  className?: string;
  children?: ReactNode;
}

/** A round face: a picture covering the circle, else letters or an icon on a colour. */
export function Avatar({ size, picture, letters, icon, colour, letterShare, title, className, children }: AvatarProps) {
  const share = letterShare ?? (Array.from(letters ?? '').length > 1 ? 0.38 : 0.42);
  return (
    <span
      title={title}
      className={cn('relative inline-flex shrink-0 select-none items-center justify-center rounded-full font-semibold text-white', className)}
      style={{ width: size, height: size, backgroundColor: picture ? undefined : colour, fontSize: Math.round(size * share) }}
    >
      {picture ? (
        <img src={picture} alt="" loading="lazy" referrerPolicy="no-referrer" className="size-full rounded-full object-cover" draggable={false} />
      ) : (
        (icon ?? <span aria-hidden>{letters}</span>)
      )}
      {children}
    </span>
  );
}
