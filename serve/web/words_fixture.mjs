// The words as /api/words sends them, for the scripts' tests; serve's own tests check the route.
export const WORDS = {
  characters: [
    { letter: 'a', name: '霊夢' }, { letter: 'b', name: '魔理沙' }, { letter: 'c', name: '咲夜' },
    { letter: 'd', name: 'アリス' }, { letter: 'e', name: 'パチュリー' }, { letter: 'f', name: '妖夢' },
    { letter: 'g', name: 'レミリア' }, { letter: 'h', name: '幽々子' }, { letter: 'i', name: '紫' },
    { letter: 'j', name: '萃香' }, { letter: 'k', name: '美鈴' },
  ],
  all: '全キャラ', win: '勝ち', loss: '負け', wins: '勝', losses: '敗', win_run: '連勝', loss_run: '連敗',
  win_mark: '○', loss_mark: '●', latest_opponent: '前の相手',
};
