import { SpaceMark } from './SpaceMark';

/** The space's picture as a rounded square image, else the product's mark. */
export function SpacePicture({ picture, size = 20, className }: { picture?: string | null; size?: number; className?: string }) {
  if (!picture) return <SpaceMark size={size} className={className} />;
  return (
    <img
      src={picture}
      alt=""
      width={size}
      height={size}
      loading="lazy"
      referrerPolicy="no-referrer"
      className={className}
      style={{ width: size, height: size, borderRadius: '22%', objectFit: 'cover' }}
    />
  );
}
