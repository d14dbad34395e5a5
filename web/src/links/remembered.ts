// Answers kept for the life of the page, one per address, failures included: concurrent asks for
// the same address share one promise.
export function remembered<T>(work: (address: string) => Promise<T>): (address: string) => Promise<T> {
  const answers = new Map<string, Promise<T>>();
  return (address) => {
    let answer = answers.get(address);
    if (!answer) {
      answer = work(address);
      answers.set(address, answer);
    }
    return answer;
  };
}
