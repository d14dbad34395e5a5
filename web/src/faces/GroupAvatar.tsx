import {
  Book, Briefcase, Coffee, Globe, Heart, House, Leaf, Lightbulb, Music, Rocket, Smile, Star, Sun, Target, Wrench, Zap,
  type LucideIcon,
} from 'lucide-react';
import { Avatar } from './Avatar';
import { groupLetters, readGroupFace, type GroupFaceIcon } from './groupFace';
import { FaceTones } from './tones';

export const GroupFaceIconShapes: Readonly<Record<GroupFaceIcon, LucideIcon>> = {
  heart: Heart, star: Star, zap: Zap, leaf: Leaf, rocket: Rocket, lightbulb: Lightbulb, wrench: Wrench, globe: Globe,
  home: House, target: Target, book: Book, coffee: Coffee, music: Music, sun: Sun, briefcase: Briefcase, smile: Smile,
};

/** A group thread's face; without a valid face a heart on the brand's light fill. */
export function GroupAvatar({ face, title, size = 36, className }: { face: unknown; title: string | null | undefined; size?: number; className?: string }) {
  const read = readGroupFace(face);
  const half = Math.round(size / 2);
  if (!read) {
    return (
      <Avatar
        size={size}
        icon={<Heart aria-hidden fill="currentColor" style={{ width: half, height: half }} />}
        className={`bg-brand-fill text-brand ${className ?? ''}`}
        title={title ?? undefined}
      />
    );
  }
  if (read.kind === 'icon') {
    const Shape = GroupFaceIconShapes[read.icon];
    return <Avatar size={size} colour={FaceTones[read.tone]} icon={<Shape aria-hidden style={{ width: half, height: half }} />} title={title ?? undefined} className={className} />;
  }
  const letters = groupLetters(read, title);
  return (
    <Avatar
      size={size}
      colour={FaceTones[read.tone]}
      letters={letters}
      letterShare={Array.from(letters).length > 1 ? 0.36 : 0.42}
      title={title ?? undefined}
      className={className}
    />
  );
}
